#include <cstdio>

#include "engine/core/Engine.h"

int main() {
  mopo::Engine engine;
  engine.registerScene(0, "empty", [](mopo::Scene&) {});
  engine.loadSceneNow(0);
  for (int i = 0; i < 10; ++i) engine.frame(1.f / 60.f);
  std::puts("ok");
  return 0;
}

// What a frame costs when nothing happens in it: 1000 objects, each with a component whose start,
// physics-step and frame-step hooks do nothing, run through the whole frame (input hooks, steps, the
// empty physics world, routines, end of frame).
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"

namespace {

using namespace mopo;

class Idle : public Component {
  MOPO_COMPONENT(Idle)
 public:
  void fixedUpdate() override {}
  void update() override {}
};

const TypeInfo& Idle::staticType() {
  static const TypeInfo t = TypeBuilder<Idle>("Idle").build();
  return t;
}

void BM_IdleFrame1000Components(benchmark::State& state) {
  Engine engine;
  engine.registerScene(0, "idle", [](Scene& s) {
    for (int i = 0; i < 1000; ++i) s.createObject("idle").addComponent<Idle>();
  });
  engine.loadSceneNow(0);
  engine.frame(1.f / 60.f);  // starts everything
  for (auto _ : state) engine.frame(1.f / 60.f);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_IdleFrame1000Components)->Unit(benchmark::kMicrosecond);

}  // namespace

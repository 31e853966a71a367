// Any bytes as a script, one command a line, against a small scene with a body, an effect and a
// field of each kind: every line either runs or prints an error; nothing throws or aborts.
#include <cstdint>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/fx/ParticlePresets.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/script/ScriptRunner.h"

namespace {

// Frames run per input: enough for every command to do its work, few enough to keep inputs fast.
constexpr int kFrameBudget = 600;

class Discard : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void buildScene(mopo::Scene& s) {
  mopo::GameObject& body = s.createObject("Main Camera");
  body.setPosition({1, 2, 0});
  body.addComponent<mopo::Rigidbody2D>();
  body.addComponent<mopo::BoxCollider2D>(mopo::Vec2{1, 0.5f});
  mopo::GameObject& effect = s.createObject("effect");
  auto& spray = effect.addComponent<mopo::ParticleSystem>();
  mopo::makeDirtSpray(spray);
  spray.settings.playOnStart = true;
  s.createObject("hidden").setActive(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    mopo::log::setSink([](mopo::log::Level, std::string_view) {});
    return true;
  }();
  (void)quiet;
  mopo::Engine engine;
  engine.registerScene(0, "first", buildScene);
  engine.registerScene(3, "other", [](mopo::Scene& s) { s.createObject("elsewhere"); });
  engine.loadSceneNow(0);
  int frames = 0;
  // Past the budget the engine asks to quit, which ends a long frames command and the script.
  engine.addEndOfFrameHook([&] {
    if (++frames >= kFrameBudget) engine.quit();
  });
  Discard sink;
  std::ostream out(&sink);
  mopo::ScriptRunner runner(engine, out);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  runner.run(in);
  return 0;
}

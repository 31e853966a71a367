// Any bytes as a track map: the loader either refuses them with a message or gives a track that
// builds and steps in the physics (Box2D asserts on a NaN or infinite position or angle).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "scenes/tracks/TrackMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    mopo::log::setSink([](mopo::log::Level, std::string_view) {});
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  mopo::TrackLoad load = mopo::parseTrackMap(text, "fuzz.json");
  if (!load.def) {
    if (load.error.empty()) std::abort();  // refused without saying why
    return 0;
  }
  mopo::Engine engine;
  engine.registerScene(0, "track", [](mopo::Scene&) {});
  engine.loadSceneNow(0);
  mopo::buildTrack(*engine.scene(), nullptr, *load.def, "maa", "fuzz");
  engine.frame(0.1f);  // five physics steps
  return 0;
}

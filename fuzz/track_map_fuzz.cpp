// Any bytes as a track map: the loader either refuses them with a message or gives a track of finite
// numbers that builds and steps in the physics (Box2D asserts on a NaN or infinite position or angle).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "scenes/tracks/TrackMap.h"

namespace {

// What the loader accepts must be numbers the physics can take, whether or not Box2D checks them.
bool sound(float v) { return std::isfinite(v) && std::fabs(v) <= 1e6f; }
bool sound(mopo::Vec2 v) { return sound(v.x) && sound(v.y); }
bool sound(const mopo::TrackBox& b) { return sound(b.centre) && sound(b.size) && sound(b.angle); }

bool sound(const mopo::TrackDef& d) {
  for (const auto& g : d.grounds)
    for (mopo::Vec2 p : g)
      if (!sound(p)) return false;
  for (const auto& c : d.coins)
    if (!sound(c.at)) return false;
  for (const auto& c : d.canisters)
    if (!sound(c.at) || !std::isfinite(c.fuel)) return false;
  for (const auto& g : d.gates)
    if (!sound(g.box)) return false;
  for (const auto& p : d.props)
    if (!sound(p.box) || !std::isfinite(p.vauhti)) return false;
  return !d.finish || sound(*d.finish);
}

}  // namespace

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
  if (!sound(*load.def)) std::abort();
  mopo::Engine engine;
  engine.registerScene(0, "track", [](mopo::Scene&) {});
  engine.loadSceneNow(0);
  mopo::buildTrack(*engine.scene(), nullptr, *load.def, "maa", "fuzz");
  engine.frame(0.1f);  // five physics steps
  return 0;
}

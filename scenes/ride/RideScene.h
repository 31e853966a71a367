#pragma once
// The riding test scene (index 11, "ridetest"): a test track, the bike "mopo" at its start, the camera,
// scenery movers, event sounds and the riding HUD; and the reward-label templates the ride shows
// under "Canvas". The riding scene proper (index 1, "ride") is built on the same camera, services and
// HUD by buildRunScene (RunObjects.h).
#include <vector>

#include "engine/core/Math.h"
#include "game/Numbering.h"

namespace mopo {

class Engine;
class GameObject;
class Scene;

inline constexpr int kRideSceneIndex = kRidingScene;
inline constexpr int kRideTestSceneIndex = 11;  // "ridetest": the test track with the bike placed on it

// The test track's surface, left to right, metres.
const std::vector<Vec2>& testTrackSurface();
// Where the bike starts on the test track (the body's origin).
Vec3 testTrackStart();

// The parts of the riding scene, for scenes built on the same set-up.
void buildRideCamera(Scene& scene);
void buildRideHud(Scene& scene);
void buildRideServices(Scene& scene);  // "sound1", "Rays" and the run's tape "runtape"

// The test track scene. The bike's controller sets itself up for riding only in scene index 1, so
// a ride on the test track registers this builder under that index (tests do).
void buildRideTestScene(Scene& scene);

void registerRideLabelTemplates(Engine& engine);
void registerRideScene(Engine& engine);

}  // namespace mopo

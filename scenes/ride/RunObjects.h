#pragma once
// The riding scene proper (index 1): the set-up "trackmanager" builds the bike and the track from the
// profile ("mopo", "maa"), on top of the camera, services and HUD of RideScene.h. This file adds what
// a run needs besides: the start place, the passengers, the scenery sets 0-3 of the camera and the
// foreground movers, the result panel, the pause panel and the pause and zoom buttons.
#include <array>

namespace mopo {

class Scene;

// Base medal target T of each track template "maa0".."maa29": the `target` each map was balanced for,
// read from the maps on first use.
const std::array<int, 30>& trackTargets();

// The objects that must exist before anything else starts: "trackmanager" (its start creates the bike
// that the movers and followers look for at their own start) and "alkupaikka".
void addRunSetUp(Scene& scene);
// The scenery sets 1-3 of the camera and the foreground movers, all off until the set-up picks one.
void addScenerySets(Scene& scene);
// Everything else of a run, added once the camera, services and HUD are built.
void addRunObjects(Scene& scene);

// The whole riding scene, in that order.
void buildRunScene(Scene& scene);

}  // namespace mopo

#pragma once
// The garage (scene 0, "garage"): the workshop with the chosen bike on its stand, the hub buttons, and
// the panels laid over it: track pages, bikes and parts, shop, name, leaderboards and the daily bonus.
#include "game/Numbering.h"

namespace mopo {

class Engine;
class Scene;

inline constexpr int kGarageSceneIndex = kGarageScene;

void buildGarageScene(Scene& scene);
void registerGarageScene(Engine& engine);

}  // namespace mopo

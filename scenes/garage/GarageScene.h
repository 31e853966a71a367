#pragma once
// The garage (scene 0, "garage"): the workshop with the chosen bike on its stand, the hub buttons, and
// the panels laid over it: track pages, bikes and parts, shop, name, leaderboards and the daily bonus.
namespace mopo {

class Engine;
class Scene;

inline constexpr int kGarageSceneIndex = 0;

void buildGarageScene(Scene& scene);
void registerGarageScene(Engine& engine);

}  // namespace mopo

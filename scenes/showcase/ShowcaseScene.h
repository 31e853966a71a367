#pragma once
// The showcase: one screen with every widget, effect, tween and sound of the presentation layer, over
// a small world scene under the camera. `mopo --scene showcase` opens it; the tests screenshot it.
namespace mopo {

class Engine;
class Scene;

inline constexpr int kShowcaseSceneIndex = 50;
inline constexpr const char* kShowcaseSceneName = "showcase";

void buildShowcase(Scene& scene);
void registerShowcase(Engine& engine);

}  // namespace mopo

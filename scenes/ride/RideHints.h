#pragma once
// The riding scene's first-run hints: three bubbles over the HUD under a "tutorialgame" holder (the
// throttle pedal, the brake pedal, what a wheelie is), hidden until the holder shows them.
namespace mopo {

class GameObject;
class Scene;

GameObject& buildRideHints(Scene& scene, GameObject& canvas);

}  // namespace mopo

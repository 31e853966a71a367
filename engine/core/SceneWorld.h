#pragma once
// What the core knows of a scene's physics world: it steps once per physics step, after every
// component's fixedUpdate, and goes with the scene after its objects. The physics part provides it,
// so the core builds and runs without Box2D.
namespace mopo {

class SceneWorld {
 public:
  virtual ~SceneWorld() = default;
  virtual void step(float dt) = 0;
};

}  // namespace mopo

#pragma once
// The simple race's car: driven by the "Vertical" input axis while it has fuel, tilted by the same
// axis, burning fuel every frame; an empty car that has stopped restarts its race scene.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace mopo {

class AudioSourceComponent;
class Input;
class ParticleSystem;
class Rigidbody2D;
class WheelJoint2D;
namespace audio {
struct AudioClip;
}
namespace ui {
class Image;
class Text;
}  // namespace ui

class CarController : public Component {
  MOPO_COMPONENT(CarController)
 public:
  float _speed = 0;
  float _rotationSpeed = 0;
  float _fuel = 100;
  float _fuelConsumption = 0;
  const audio::AudioClip* _engineSound = nullptr;
  const audio::AudioClip* _impactSound = nullptr;
  Ref<AudioSourceComponent> _srcEngine;
  Ref<AudioSourceComponent> _srcImpact;
  Ref<ui::Image> _fuelImage;
  Ref<ui::Text> _lowFuelText;
  Ref<ui::Text> _warningFlipText;
  Ref<ParticleSystem> _impact;
  Ref<GameObject> eturengas;  // not used by the car's steps
  Ref<Rigidbody2D> _rig;
  std::vector<Ref<WheelJoint2D>> _wheels;
  bool _isFliped = false;

  void AddFuel(float fuelCount);

  void start() override;
  void fixedUpdate() override;
  void update() override;
  void onCollisionEnter(const Collision2D& collision) override;

 private:
  float vertical() const;
  void drive(WheelJoint2D& joint, float v);
  void followEnginePitch(const WheelJoint2D& joint, float v);

  Input* input_ = nullptr;
};

}  // namespace mopo

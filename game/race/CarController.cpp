/*
 * Turns the vertical input into body torque, wheel motor speed and engine pitch at the fixed step;
 * once per frame it spends fuel, fades the warnings and restarts the scene when the car is empty
 * and stopped. Both halves meet in _fuel: update() burns it, AddFuel() refills it, and
 * fixedUpdate() drives the wheels only while it is above zero. start() must run first, since it
 * looks up the input, the body and the wheel joints that the later steps use.
 */
#include "game/race/CarController.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/input/Input.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace mopo {

namespace {

constexpr float kTiltThreshold = 0.4f;
constexpr float kMotorThreshold = 0.4f;
constexpr float kCoastRise = 30.f;
constexpr float kPitchScale = 0.0015f;
constexpr float kPitchLow = 0.95f, kPitchHigh = 1.7f, kPitchRate = 0.4f;
constexpr float kIdleBurnPerSecond = 0.4f;
constexpr float kLowFuel = 20.f;
constexpr float kStoppedSpeed = 0.1f;

// With deltaTime as maxDelta the alpha moves by at most 1 per second, so a full fade takes one
// second.
void fadeAlphaTowards(ui::Text* label, bool shown, float maxDelta) {
  if (label) label->color.a = moveTowards(label->color.a, shown ? 1.f : 0.f, maxDelta);
}

}  // namespace

const TypeInfo& CarController::staticType() {
  using C = CarController;
  static const TypeInfo t = TypeBuilder<C>("CarController")
                                .field("_speed", &C::_speed)
                                .field("_rotationSpeed", &C::_rotationSpeed)
                                .field("_fuel", &C::_fuel)
                                .field("_fuelConsumption", &C::_fuelConsumption)
                                .field("_isFliped", &C::_isFliped)
                                .op("AddFuel", &C::AddFuel)
                                .build();
  return t;
}

// Fuel can stand as low as -1 here, so adding 20 to an empty tank can give 19, while 90 plus 20
// stops at 100.
void CarController::AddFuel(float fuelCount) { _fuel = std::clamp(_fuel + fuelCount, 0.f, 100.f); }

void CarController::start() {
  input_ = engine().services().get<Input>();
  _rig = gameObject().getComponent<Rigidbody2D>();
  _wheels.clear();
  for (WheelJoint2D* j : gameObject().getComponents<WheelJoint2D>()) _wheels.emplace_back(j);
  if (_srcEngine && _engineSound) _srcEngine->playOneShot(*_engineSound);
}

float CarController::vertical() const { return input_ ? input_->verticalAxis() : 0.f; }

void CarController::onCollisionEnter(const Collision2D& collision) {
  // The sound is skipped while its source is busy, so quick bounces do not pile up; the particles
  // are not held back by this.
  if (_srcImpact && _impactSound && !_srcImpact->isPlaying() && !_srcImpact->isPlayingOneShot())
    _srcImpact->playOneShot(*_impactSound);
  if (_impact && collision.pointCount > 0) {
    _impact->gameObject().setPosition({collision.points[0].x, collision.points[0].y, 0});
    _impact->play();
  }
}

void CarController::fixedUpdate() {
  // 1. Tilt; small forward inputs do not tilt.
  const float v = vertical();
  if (v != 0 && (v >= kTiltThreshold || v < 0) && _rig) _rig->addTorque(v * _rotationSpeed);

  // 2. Motors, only while there is fuel.
  if (_fuel > 0) {
    for (const Ref<WheelJoint2D>& joint : _wheels) {
      if (!joint) continue;
      drive(*joint, vertical());
      followEnginePitch(*joint, vertical());
    }
  }

  // 3. The car drives only with a firm forward input; below that it rolls free.
  if (std::fabs(vertical()) <= kMotorThreshold)
    for (const Ref<WheelJoint2D>& joint : _wheels)
      if (joint) joint->setUseMotor(false);
}

void CarController::drive(WheelJoint2D& joint, float v) {
  JointMotor2D motor = joint.motor();
  if (v > 0) {
    motor.motorSpeed = -(v * _speed);  // negative drives forward
    joint.setMotor(motor);
  } else if (v < 0) {
    if (motor.motorSpeed < 0) {
      motor.motorSpeed = 0;
      joint.setMotor(motor);
    }
  } else if (motor.motorSpeed < 0) {
    motor.motorSpeed += kCoastRise;
    joint.setMotor(motor);
  }
}

void CarController::followEnginePitch(const WheelJoint2D& joint, float v) {
  if (!_srcEngine) return;
  // A joint speed of 1000 at full input gives 1.5; with no input the product is 0 and the target
  // is 0.95.
  const float target = std::clamp(std::fabs(joint.jointSpeed() * v * kPitchScale), kPitchLow, kPitchHigh);
  _srcEngine->setPitch(moveTowards(_srcEngine->pitch(), target, kPitchRate * time().fixedDeltaTime));
}

void CarController::update() {
  const float dt = time().deltaTime;
  // 1-2. The upside-down warning, the engine muted when empty.
  fadeAlphaTowards(_warningFlipText.get(), _isFliped, dt);
  if (_srcEngine) _srcEngine->setMute(_fuel <= 0);

  // 3-4. Burn: a little per second, and per frame by the input.
  _fuel -= dt * kIdleBurnPerSecond + std::fabs(vertical()) * _fuelConsumption / 10.f;
  // The floor lies below zero so that the restart test, _fuel < 0, can pass; with a floor of 0 it
  // never would.
  _fuel = std::clamp(_fuel, -1.f, 100.f);
  if (_fuelImage) _fuelImage->setFillAmount(_fuel / 100.f);

  // 5. Out of fuel and stopped: the race starts over.
  if (_fuel < 0 && _rig && std::fabs(_rig->velocity().x) < kStoppedSpeed) {
    engine().loadScene(scene().index());
  }

  // 6. The low-fuel warning.
  fadeAlphaTowards(_lowFuelText.get(), _fuel < kLowFuel, dt);
}

}  // namespace mopo

#include "tests/support/Autopilot.h"

#include <cmath>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/UiInput.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/rengaskoskee.h"

namespace mopo {
namespace {

constexpr float kGroundProbe = 4.f;  // metres below an axle the ground is looked for

float signedDegrees(float d) {
  d = std::fmod(d, 360.f);
  if (d > 180.f) d -= 360.f;
  if (d <= -180.f) d += 360.f;
  return d;
}

}  // namespace

Autopilot::Autopilot(Engine& engine, ui::UiInput& ui, AutopilotTuning tuning)
    : engine_(engine), ui_(ui), tuning_(tuning) {}

Autopilot::~Autopilot() {
  // Lift the fingers so the UI input holds no press for a pedal that outlives the pilot.
  if (throttle_ && throttlePedal_) ui_.releaseElement(*throttlePedal_);
  if (brake_ && brakePedal_) ui_.releaseElement(*brakePedal_);
}

bool Autopilot::attach() {
  Scene* scene = engine_.scene();
  if (!scene) return false;
  GameObject* bike = scene->findWithTag(Name("Player"));
  controller_ = bike ? bike->getComponent<MobileCarController>() : nullptr;
  body_ = bike ? bike->getComponent<Rigidbody2D>() : nullptr;
  throttlePedal_ = scene->find(Name("Accelerator"));
  brakePedal_ = scene->find(Name("FlipLeft"));
  if (controller_) {
    frontWheel_ = controller_->eturengas.get();
    rearWheel_ = controller_->takarengas.get();
  }
  front_ = frontWheel_ ? frontWheel_->getComponent<rengaskoskee>() : nullptr;
  rear_ = rearWheel_ ? rearWheel_->getComponent<rengaskoskee>() : nullptr;
  ground_ = Name("Ground");
  throttle_ = brake_ = bailing_ = false;
  lastStepCount_ = engine_.time().stepCount;
  steps_ = rearOnlySteps_ = 0;
  longest_ = 0;
  throttlePresses_ = brakePresses_ = failedPresses_ = 0;
  slope_ = 0;
  return attached();
}

bool Autopilot::attached() const {
  return controller_ && body_ && front_ && rear_ && throttlePedal_ && brakePedal_;
}

float Autopilot::bodyAngle() const { return body_ ? signedDegrees(body_->rotation()) : 0.f; }

bool Autopilot::frontTouches() const { return front_ && front_->koskee == 1; }
bool Autopilot::rearTouches() const { return rear_ && rear_->koskee == 1; }

std::optional<Vec2> Autopilot::groundBelow(const GameObject& wheel) const {
  Vec3 at = wheel.position();
  Vec2 from{at.x, at.y};
  auto hit = engine_.scene()->physics().lineCast(from, from + Vec2{0, -kGroundProbe});
  if (!hit || !hit->gameObject || !hit->gameObject->compareTag(ground_)) return std::nullopt;
  return hit->point;
}

void Autopilot::probeGround() {
  // The line from the ground under the rear wheel to the ground under the front wheel is what the
  // wheelie angle is measured from: it sees a dip or a rise coming before the front wheel meets it.
  if (!rearWheel_ || !frontWheel_ || !(frontTouches() || rearTouches())) return;
  auto rear = groundBelow(*rearWheel_);
  auto front = groundBelow(*frontWheel_);
  if (rear && front && front->x - rear->x > 0.1f)
    slope_ = std::atan2(front->y - rear->y, front->x - rear->x) * kRadToDeg;
}

void Autopilot::hold(bool& held, GameObject* pedal, bool down, int& presses) {
  if (held == down || !pedal) return;
  if (down) {
    if (ui_.pressElement(*pedal)) {
      held = true;
      ++presses;
    } else {
      ++failedPresses_;
    }
  } else {
    ui_.releaseElement(*pedal);
    held = false;
  }
}

void Autopilot::act() {
  if (!attached()) return;
  GameObject* gas = throttlePedal_.get();
  GameObject* brakePedal = brakePedal_.get();
  if (!enabled_) {
    hold(throttle_, gas, false, throttlePresses_);
    hold(brake_, brakePedal, false, brakePresses_);
    return;
  }
  if (braking_) {
    hold(throttle_, gas, false, throttlePresses_);
    hold(brake_, brakePedal, true, brakePresses_);
    return;
  }

  if (tuning_.slopeAware) probeGround();
  float angle = bodyAngle() - (tuning_.slopeAware ? slope_ : 0.f);
  float ahead = angle + body_->angularVelocity() * tuning_.lead;

  // Past the bail angle the brake pulls the nose down until it is back under the target.
  if (angle > tuning_.bailAngle) bailing_ = true;
  else if (angle < tuning_.targetAngle) bailing_ = false;
  if (bailing_) {
    hold(throttle_, gas, false, throttlePresses_);
    hold(brake_, brakePedal, true, brakePresses_);
    return;
  }
  hold(brake_, brakePedal, false, brakePresses_);
  // Press below the band around the target, lift above it, and inside it keep the finger as it is:
  // fewer, longer presses, as a thumb would make them.
  const float half = 0.5f * tuning_.band;
  if (ahead < tuning_.targetAngle - half) hold(throttle_, gas, true, throttlePresses_);
  else if (ahead > tuning_.targetAngle + half) hold(throttle_, gas, false, throttlePresses_);
}

void Autopilot::observe() {
  std::int64_t now = engine_.time().stepCount;
  std::int64_t ran = now - lastStepCount_;
  lastStepCount_ = now;
  if (ran <= 0 || !controller_ || controller_->elossa != 1) return;
  steps_ += ran;
  if (rearTouches() && !frontTouches()) rearOnlySteps_ += ran;
  if (controller_->mytime > longest_) longest_ = controller_->mytime;
}

void Autopilot::frame(float dt) {
  act();
  engine_.frame(dt);
  observe();
}

int Autopilot::ride(float seconds, float dt) {
  const std::int64_t wanted = std::llround(seconds / engine_.time().fixedDeltaTime);
  const std::int64_t first = engine_.time().stepCount;
  // Frozen game time runs no steps; the budget keeps such a ride from spinning for ever.
  const std::int64_t budget = 4 * wanted + 100;
  for (std::int64_t f = 0; f < budget && engine_.time().stepCount - first < wanted; ++f) frame(dt);
  return static_cast<int>(engine_.time().stepCount - first);
}

}  // namespace mopo

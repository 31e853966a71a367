#pragma once
// A test and benchmark driver for the riding scene. It works the two on-screen pedals the way a
// player's fingers do, through the UI input, so the pedals' own bindings carry the input to the bike.
// It holds wheelies by pressing and lifting the throttle around a target nose-up angle of the bike's
// body, brakes when asked, and counts how much of the ride was spent on the rear wheel alone.
//
// Not a game rule: nothing in the game uses it.
#include <cstdint>
#include <optional>

#include "engine/core/Math.h"
#include "engine/core/Name.h"
#include "engine/core/Ref.h"

namespace mopo {

class Engine;
class GameObject;
class MobileCarController;
class Rigidbody2D;
class rengaskoskee;
namespace ui {
class UiInput;
}

struct AutopilotTuning {
  float targetAngle = 22.f;  // nose-up degrees to hold, measured against the ground under the bike
  float lead = 0.15f;        // seconds of the body's turning looked ahead, so the nose does not overshoot
  float band = 4.f;          // degrees around the target inside which the throttle finger stays as it is
  float bailAngle = 60.f;    // past this the brake is tapped to pull the nose down before it loops
  bool slopeAware = true;    // measure the angle against the ground's slope instead of the horizon
};

class Autopilot {
 public:
  Autopilot(Engine& engine, ui::UiInput& ui, AutopilotTuning tuning = {});
  ~Autopilot();
  Autopilot(const Autopilot&) = delete;
  Autopilot& operator=(const Autopilot&) = delete;

  // Finds the bike (tagged "Player") and the pedals "Accelerator" and "FlipLeft" in the current
  // scene. Call once the scene has started; false when something is missing.
  bool attach();
  bool attached() const;

  // One frame: the fingers act, the engine runs the frame, then the steps it ran are counted.
  void frame(float dt = 0.02f);
  // The two halves of a frame, for callers that run the engine's frame themselves.
  void act();
  void observe();
  // Frames of dt until `seconds` of physics steps have run (or the frame budget is spent, when game
  // time stops). Returns the number of physics steps run.
  int ride(float seconds, float dt = 0.02f);

  // While braking is asked for, the throttle finger is lifted and the brake held.
  void setBraking(bool on) { braking_ = on; }
  // With the pilot off both fingers are lifted and nothing is pressed; steps are still counted.
  void setEnabled(bool on) { enabled_ = on; }
  AutopilotTuning& tuning() { return tuning_; }

  // What the pilot sees.
  float bodyAngle() const;   // nose-up degrees of the body, -180..180, against the horizon
  float groundSlope() const { return slope_; }  // ground under the wheels, uphill to the right positive
  bool frontTouches() const;
  bool rearTouches() const;
  bool throttleHeld() const { return throttle_; }
  bool brakeHeld() const { return brake_; }
  MobileCarController* controller() const { return controller_.get(); }
  Rigidbody2D* body() const { return body_.get(); }

  // Ride figures since attach.
  std::int64_t stepsRidden() const { return steps_; }
  std::int64_t stepsOnRearWheel() const { return rearOnlySteps_; }
  float wheelieShare() const { return steps_ ? static_cast<float>(rearOnlySteps_) / static_cast<float>(steps_) : 0.f; }
  float longestWheelie() const { return longest_; }
  int throttlePresses() const { return throttlePresses_; }
  int brakePresses() const { return brakePresses_; }
  int failedPresses() const { return failedPresses_; }  // presses the UI did not deliver to a pedal

 private:
  void probeGround();
  std::optional<Vec2> groundBelow(const GameObject& wheel) const;
  void hold(bool& held, GameObject* pedal, bool down, int& presses);

  Engine& engine_;
  ui::UiInput& ui_;
  AutopilotTuning tuning_;
  Ref<MobileCarController> controller_;
  Ref<Rigidbody2D> body_;
  Ref<rengaskoskee> front_;
  Ref<rengaskoskee> rear_;
  Ref<GameObject> frontWheel_;
  Ref<GameObject> rearWheel_;
  Ref<GameObject> throttlePedal_;
  Ref<GameObject> brakePedal_;
  bool enabled_ = true;
  bool braking_ = false;
  bool throttle_ = false;
  bool brake_ = false;
  bool bailing_ = false;
  Name ground_;
  float slope_ = 0;
  std::int64_t lastStepCount_ = 0;
  std::int64_t steps_ = 0;
  std::int64_t rearOnlySteps_ = 0;
  float longest_ = 0;
  int throttlePresses_ = 0;
  int brakePresses_ = 0;
  int failedPresses_ = 0;
};

}  // namespace mopo

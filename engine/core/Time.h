#pragma once
#include <cstdint>

namespace mopo {

// Faster than this, a frame's scaled time would outrun every per-frame update; scripts and the
// engine hold the time scale to it.
constexpr float kMaxTimeScale = 100.f;

// The engine's clock. Game time is scaled time; a time scale of 0 freezes steps, routines and game time.
struct Time {
  double time = 0;                // game time in seconds (during physics steps: the time of the step)
  float deltaTime = 0;            // this frame's scaled duration; the step length during physics steps
  float unscaledDeltaTime = 0;    // this frame's duration before scaling
  float fixedDeltaTime = 0.02f;   // physics step length
  float timeScale = 1;
  float maximumStepTimePerFrame = 0.1f;
  int targetFrameRate = 60;
  std::int64_t frameCount = 0;    // frames completed
  std::int64_t stepCount = 0;     // physics steps completed
  double unscaledTime = 0;
  bool inFixedStep = false;
};

}  // namespace mopo

#pragma once
// Runs the engine in real time in a window: events first, then the engine's frame (which draws
// through its drawer), then present, then a sleep to honour time().targetFrameRate when vsync
// does not already hold the pace.
#include <cstdint>
#include <functional>

namespace mopo {

class Engine;
class Window;

struct RunOptions {
  std::int64_t maxFrames = -1;  // stop after this many frames; negative runs until quit
  // Game frames last whole ticks of this length (0: the measured time as it is). The time the display
  // takes is owed and paid in whole ticks, so game time keeps to real time within half a tick while a
  // steady display gives long runs of equal frames (which recorded runs are made of).
  float frameTick = 0;
  // When set, gives each frame's length instead of the clock (a recorded run watched in real time).
  std::function<float()> frameDelta;
  // Called after each presented frame, with the frame's real duration in seconds.
  std::function<void(float)> afterFrame;
  // When set, adds up the frames' working time: events, the engine's frame and presenting, without
  // the pacing sleep. A busy/frames of 4 ms means the machine could show 250 frames a second.
  double* busySeconds = nullptr;
};

// Returns the number of frames run. Closing the window asks the engine to quit.
std::int64_t runRealtime(Engine& engine, Window& window, const RunOptions& options = {});

}  // namespace mopo

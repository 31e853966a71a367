#include "engine/render/RunLoop.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Window.h"

namespace mopo {
namespace {

double secondsSince(Uint64 start) {
  return static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Whole milliseconds, rounded down: a frame ends a little early rather than late, and the measured
// frame time carries the difference.
void waitUntil(Uint64 start, double seconds) {
  double left = seconds - secondsSince(start);
  if (left >= 0.001) SDL_Delay(static_cast<Uint32>(left * 1000.0));
}

// Pays the owed real time in whole ticks, at most a quarter of a second's worth in one frame.
class TickClock {
 public:
  explicit TickClock(float tick) : tick_(tick) {}
  float next(float measured) {
    if (tick_ <= 0) return measured;
    owed_ += measured;
    const double ticks = std::floor(owed_ / tick_ + 0.5);
    const int n = static_cast<int>(std::clamp(ticks, 0.0, static_cast<double>(std::floor(0.25f / tick_))));
    owed_ = std::clamp(owed_ - n * static_cast<double>(tick_), -static_cast<double>(tick_), 0.25);
    return static_cast<float>(n) * tick_;
  }

 private:
  float tick_;
  double owed_ = 0;
};

}  // namespace

std::int64_t runRealtime(Engine& engine, Window& window, const RunOptions& options) {
  std::int64_t frames = 0;
  Uint64 last = SDL_GetPerformanceCounter();
  float dt = 1.f / 60.f;  // the first frame has nothing to measure
  TickClock ticks(options.frameTick);
  float gameDt = ticks.next(dt);
  while (!engine.quitRequested() && (options.maxFrames < 0 || frames < options.maxFrames)) {
    Uint64 frameStart = SDL_GetPerformanceCounter();
    if (!window.pollEvents()) engine.quit();
    if (engine.quitRequested()) break;
    engine.frame(options.frameDelta ? options.frameDelta() : gameDt);
    window.present();
    if (options.busySeconds) *options.busySeconds += secondsSince(frameStart);
    int target = engine.time().targetFrameRate;
    if (target > 0) waitUntil(frameStart, 1.0 / target);
    Uint64 now = SDL_GetPerformanceCounter();
    dt = static_cast<float>(static_cast<double>(now - last) / static_cast<double>(SDL_GetPerformanceFrequency()));
    last = now;
    gameDt = ticks.next(dt);
    ++frames;
    if (options.afterFrame) options.afterFrame(dt);
  }
  return frames;
}

}  // namespace mopo

#include "engine/render/RunLoop.h"

#include <SDL2/SDL.h>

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

}  // namespace

std::int64_t runRealtime(Engine& engine, Window& window, const RunOptions& options) {
  std::int64_t frames = 0;
  Uint64 last = SDL_GetPerformanceCounter();
  float dt = 1.f / 60.f;  // the first frame has nothing to measure
  while (!engine.quitRequested() && (options.maxFrames < 0 || frames < options.maxFrames)) {
    Uint64 frameStart = SDL_GetPerformanceCounter();
    if (!window.pollEvents()) engine.quit();
    if (engine.quitRequested()) break;
    engine.frame(dt);
    window.present();
    if (options.busySeconds) *options.busySeconds += secondsSince(frameStart);
    int target = engine.time().targetFrameRate;
    if (target > 0) waitUntil(frameStart, 1.0 / target);
    Uint64 now = SDL_GetPerformanceCounter();
    dt = static_cast<float>(static_cast<double>(now - last) / static_cast<double>(SDL_GetPerformanceFrequency()));
    last = now;
    ++frames;
    if (options.afterFrame) options.afterFrame(dt);
  }
  return frames;
}

}  // namespace mopo

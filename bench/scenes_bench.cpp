// Scene costs a player feels: loading the riding scene to its first drawn frame, a whole track ridden
// headless, and a garage frame in the software renderer.
//
// BM_RideSceneLoad: scene 1 for track 0 (bike, track template, scenery) built and drawn once at
// 1280x720; the renderer and the game stay, as they do between a player's retries.
// BM_TrackRealtime: track 0 ridden by the autopilot from the start to the finish, headless at 60 frames
// a second; the counter realtime_factor is seconds ridden per second of wall time.
// BM_GarageFrame: one drawn frame of the garage (scene 0) in the software renderer at 1280x720.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/render/OffscreenRenderer.h"
#include "game/profile/ProfileKeys.h"
#include "game/ride/MobileCarController.h"
#include "scenes/GameRuntime.h"
#include "tests/support/Autopilot.h"

namespace {

using namespace mopo;
using Clock = std::chrono::steady_clock;

constexpr int kGarage = 0;
constexpr int kRidingScene = 1;

std::unique_ptr<OffscreenRenderer> rendererFor(GameRuntime& game) {
  RendererConfig config;
  config.pictures = &game.pictures();
  return std::make_unique<OffscreenRenderer>(1280, 720, config);
}

void BM_RideSceneLoad(benchmark::State& state) {
  GameRuntime game;
  game.profile().setInt(keys::maa, 0);
  auto renderer = rendererFor(game);
  for (auto _ : state) {
    game.engine().loadSceneNow(kRidingScene);
    game.frames(1);
    renderer->renderer().draw(*game.engine().scene());
    benchmark::DoNotOptimize(renderer->renderer().lastFrame().pictures);
  }
}
BENCHMARK(BM_RideSceneLoad)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TrackRealtime(benchmark::State& state) {
  constexpr float kFrame = 1.f / 60.f;
  constexpr int kFrameCap = 60 * 60 * 4;  // four minutes: a ride that never finishes still ends
  double ridden = 0, wall = 0;
  for (auto _ : state) {
    state.PauseTiming();
    GameRuntime game;
    game.profile().setInt(keys::maa, 0);
    game.engine().loadSceneNow(kRidingScene);
    game.frames(1, 0.f);
    Autopilot pilot(game.engine(), game.uiInput());
    pilot.attach();
    const double startTime = game.engine().time().time;
    state.ResumeTiming();
    auto t0 = Clock::now();
    for (int i = 0; i < kFrameCap && pilot.controller() && pilot.controller()->elossa == 1; ++i) pilot.frame(kFrame);
    wall += std::chrono::duration<double>(Clock::now() - t0).count();
    ridden += game.engine().time().time - startTime;
  }
  state.counters["realtime_factor"] = wall > 0 ? ridden / wall : 0;
  state.counters["seconds_ridden"] = ridden / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TrackRealtime)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GarageFrame(benchmark::State& state) {
  GameRuntime game;
  game.profile().setInt(keys::tutotehty, 1);  // the hub itself, not the first-start overlay
  game.engine().loadSceneNow(kGarage);
  game.frames(30);
  auto renderer = rendererFor(game);
  renderer->renderer().draw(*game.engine().scene());  // pictures are rasterised once, at first sight
  for (auto _ : state) {
    game.frames(1);
    renderer->renderer().draw(*game.engine().scene());
  }
}
BENCHMARK(BM_GarageFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Log.h"

namespace mopo {

Engine::Engine(EngineConfig config) : config_(config) {
  time_.fixedDeltaTime = config.fixedDeltaTime;
  time_.targetFrameRate = config.targetFrameRate;
}

Engine::~Engine() { scene_.reset(); }

void Engine::registerScene(int index, std::string name, SceneBuilder build) {
  scenes_[index] = SceneEntry{index, std::move(name), std::move(build)};
}

void Engine::registerTemplate(std::string path, TemplateBuilder build) { templates_[std::move(path)] = std::move(build); }

const TemplateBuilder* Engine::findTemplate(std::string_view path) const {
  auto it = templates_.find(std::string(path));
  return it == templates_.end() ? nullptr : &it->second;
}

std::optional<int> Engine::sceneIndex(std::string_view name) const {
  for (const auto& [index, e] : scenes_)
    if (e.name == name) return index;
  return std::nullopt;
}

std::vector<int> Engine::sceneIndices() const {
  std::vector<int> out;
  for (const auto& [index, e] : scenes_) out.push_back(index);
  return out;
}

const Engine::SceneEntry* Engine::entry(int index) const {
  auto it = scenes_.find(index);
  return it == scenes_.end() ? nullptr : &it->second;
}

bool Engine::loadScene(int index) {
  if (!entry(index)) {
    log::warning("no scene with index " + std::to_string(index));
    return false;
  }
  pendingLoad_ = index;
  return true;
}

bool Engine::loadScene(std::string_view name) {
  std::optional<int> index = sceneIndex(name);
  if (!index) {
    log::warning("no scene named " + std::string(name));
    return false;
  }
  pendingLoad_ = *index;
  return true;
}

bool Engine::loadSceneNow(int index) {
  const std::uint64_t nextLoad = static_cast<std::uint64_t>(sceneLoads_) + 1;
  return buildScene(index, config_.seed * 0x9E3779B97F4A7C15ULL + nextLoad);
}

bool Engine::loadSceneNow(int index, std::uint64_t sceneSeed) { return buildScene(index, sceneSeed); }

bool Engine::buildScene(int index, std::uint64_t seed) {
  const SceneEntry* e = entry(index);
  if (!e) {
    log::warning("no scene with index " + std::to_string(index));
    return false;
  }
  // The old scene goes entirely, objects and routines, before the new one is built.
  scene_.reset();
  ++sceneLoads_;
  scene_ = std::make_unique<Scene>(*this, e->index, e->name, seed);
  stepAccumulator_ = 0;
  e->build(*scene_);
  for (auto& hook : sceneBuiltHooks_) hook(*scene_);
  return true;
}

void Engine::applyPendingLoad() {
  if (!pendingLoad_) return;
  int index = *pendingLoad_;
  pendingLoad_.reset();
  loadSceneNow(index);
}

void Engine::physicsSteps() {
  // Steps are whole; leftover time carries over, and a slow frame never runs more than the cap.
  stepAccumulator_ = std::min(stepAccumulator_ + static_cast<double>(time_.deltaTime),
                              static_cast<double>(time_.maximumStepTimePerFrame) + 1e-9);
  const double step = time_.fixedDeltaTime;
  const float frameDelta = time_.deltaTime;
  const double frameTime = time_.time;
  while (stepAccumulator_ + 1e-9 >= step && time_.fixedDeltaTime > 0) {
    stepAccumulator_ -= step;
    fixedTime_ += step;
    time_.inFixedStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    time_.time = fixedTime_;
    for (auto& hook : stepHooks_) hook();
    scene_->fixedUpdateAll();
    scene_->stepWorld(time_.fixedDeltaTime);
    ++time_.stepCount;
    time_.inFixedStep = false;
  }
  time_.deltaTime = frameDelta;
  time_.time = frameTime;
}

namespace {

// Reads the clock between phases only when asked to.
class PhaseClock {
 public:
  explicit PhaseClock(bool on) : on_(on) {
    if (on_) last_ = std::chrono::steady_clock::now();
  }
  void lap(double& seconds) {
    if (!on_) return;
    const auto now = std::chrono::steady_clock::now();
    seconds = std::chrono::duration<double>(now - last_).count();
    last_ = now;
  }

 private:
  bool on_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace

void Engine::frame(float unscaledDeltaTime) {
  float dt = std::isnan(unscaledDeltaTime) ? 0.f : std::clamp(unscaledDeltaTime, 0.f, 0.25f);
  time_.unscaledDeltaTime = dt;
  time_.unscaledTime += dt;
  // The scale is capped too (NaN counts as 0): the cap on dt alone leaves the scaled time unbounded.
  const float scale = time_.timeScale > 0.f ? std::min(time_.timeScale, kMaxTimeScale) : 0.f;
  time_.deltaTime = dt * scale;
  time_.time += time_.deltaTime;

  PhaseClock clock(phaseTiming_);
  timings_ = {};

  // 1. Input and completed service requests.
  for (auto& hook : inputHooks_) hook();
  clock.lap(timings_.input);

  if (scene_) {
    // 2. Start of components not yet started.
    scene_->startPending();
    clock.lap(timings_.starts);
    // 3. Physics steps.
    physicsSteps();
    clock.lap(timings_.physics);
    // 4. Components created during the steps start, then every component's frame step, then the late
    // frame steps.
    scene_->startPending();
    scene_->updateAll();
    scene_->lateUpdateAll();
    clock.lap(timings_.frameStep);
    // 5. Routines and timed calls.
    scene_->scheduler().runDue();
    clock.lap(timings_.routines);
    // 6. End of frame: removals, then a pending scene load.
    scene_->removeDestroyed();
  }
  applyPendingLoad();
  for (auto& hook : endOfFrameHooks_) hook();
  ++time_.frameCount;
  clock.lap(timings_.endOfFrame);

  // 7. Drawing.
  if (drawer_ && scene_) drawer_->draw(*scene_);
  clock.lap(timings_.draw);
}

}  // namespace mopo

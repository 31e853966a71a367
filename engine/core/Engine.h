#pragma once
// The engine: the clock, the registered scenes and templates, the services, and the frame loop.
//
// One frame, in order:
//   1. input and completed service requests (the input hooks);
//   2. start of every component not yet started;
//   3. physics steps while the accumulated scaled time allows (at most 0.1 s a frame): fixedUpdate of
//      every component, the physics step, then contact callbacks;
//   4. start of components created during the steps, then update of every component;
//   5. routines whose wait is over, then timed calls that are due;
//   6. end of frame: removals, a pending scene load, then the end-of-frame hooks (profile commit);
//   7. drawing (the drawer, if any).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"

namespace mopo {

using SceneBuilder = std::function<void(Scene&)>;
// Builds a template's object tree under `parent` (or at the root) and returns its root object.
using TemplateBuilder = std::function<GameObject&(Scene&, GameObject* parent)>;

// Draws a frame; the render layer implements it, headless runs leave it empty.
class FrameDrawer {
 public:
  virtual ~FrameDrawer() = default;
  virtual void draw(Scene& scene) = 0;
};

struct EngineConfig {
  std::uint64_t seed = 1;
  float fixedDeltaTime = 0.02f;
  int targetFrameRate = 60;
};

// Where the last frame's time went, in seconds; measured only while phase timing is on (profiling,
// benchmarks), so a normal frame reads no clock.
struct FrameTimings {
  double input = 0;       // phase 1
  double starts = 0;      // phase 2
  double physics = 0;     // phase 3: the physics steps, each with every fixedUpdate and its contacts
  double frameStep = 0;   // phase 4
  double routines = 0;    // phase 5
  double endOfFrame = 0;  // phase 6
  double draw = 0;        // phase 7
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Services& services() { return services_; }

  // Scenes and templates.
  void registerScene(int index, std::string name, SceneBuilder build);
  void registerTemplate(std::string path, TemplateBuilder build);
  const TemplateBuilder* findTemplate(std::string_view path) const;
  std::optional<int> sceneIndex(std::string_view name) const;
  std::vector<int> sceneIndices() const;  // every registered scene, in index order

  // Deferred to the end of the frame; false (and a warning) for an unknown scene.
  bool loadScene(int index);
  bool loadScene(std::string_view name);
  // Loads at once, for start-up and tests.
  bool loadSceneNow(int index);
  // Loads at once with the given generator seed instead of the next one (a replayed run).
  bool loadSceneNow(int index, std::uint64_t sceneSeed);
  // Discards the current scene and everything in it (shutting down).
  void unloadScene() { scene_.reset(); }
  Scene* scene() { return scene_.get(); }
  int sceneLoads() const { return sceneLoads_; }

  // The time of the last physics step; it runs on whole steps, apart from the frame's game time.
  double fixedTime() const { return fixedTime_; }
  // Sets game time and step time, as a recorded run's scene found them (before loading it again).
  void setClock(double gameTime, double fixedTime) {
    time_.time = gameTime;
    fixedTime_ = fixedTime;
  }

  // Runs one frame of the given real duration in seconds.
  void frame(float unscaledDeltaTime);
  void setPhaseTiming(bool on) { phaseTiming_ = on; }
  const FrameTimings& lastFrameTimings() const { return timings_; }

  // Hooks for the platform layers.
  void addInputHook(std::function<void()> hook) { inputHooks_.push_back(std::move(hook)); }
  void addEndOfFrameHook(std::function<void()> hook) { endOfFrameHooks_.push_back(std::move(hook)); }
  void addPhysicsStepHook(std::function<void()> hook) { stepHooks_.push_back(std::move(hook)); }
  // Runs after every scene's own builder, to add what every scene carries (the --fps read-out).
  void addSceneBuiltHook(std::function<void(Scene&)> hook) { sceneBuiltHooks_.push_back(std::move(hook)); }
  void setDrawer(FrameDrawer* drawer) { drawer_ = drawer; }
  FrameDrawer* drawer() const { return drawer_; }
  // A game no one watches or hears (the back-end's re-runs of records): what only feeds the screen or
  // the speakers may skip its work. Nothing that decides a run may read this.
  void setUnseen(bool unseen) { unseen_ = unseen; }
  bool unseen() const { return unseen_; }

  // Quitting is asked for by the game (or a script) and honoured by whoever runs the loop.
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  struct SceneEntry {
    int index;
    std::string name;
    SceneBuilder build;
  };
  void physicsSteps();
  void applyPendingLoad();
  bool buildScene(int index, std::uint64_t seed);
  const SceneEntry* entry(int index) const;

  EngineConfig config_;
  Time time_;
  Services services_;
  std::map<int, SceneEntry> scenes_;
  std::unordered_map<std::string, TemplateBuilder> templates_;
  std::unique_ptr<Scene> scene_;
  std::optional<int> pendingLoad_;
  int sceneLoads_ = 0;
  double stepAccumulator_ = 0;
  double fixedTime_ = 0;
  std::vector<std::function<void()>> inputHooks_;
  std::vector<std::function<void()>> endOfFrameHooks_;
  std::vector<std::function<void()>> stepHooks_;
  std::vector<std::function<void(Scene&)>> sceneBuiltHooks_;
  FrameDrawer* drawer_ = nullptr;
  bool quitRequested_ = false;
  bool unseen_ = false;
  bool phaseTiming_ = false;
  FrameTimings timings_;
};

}  // namespace mopo

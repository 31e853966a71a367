#pragma once
// A running game (GameRuntime) with an empty scene under a chosen index, for the follower and camera
// components: objects are placed by hand and the real frame loop drives them.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "scenes/GameRuntime.h"

namespace mopo::test {

class TrackScene {
 public:
  explicit TrackScene(int index = 1) {
    runtime.engine().registerScene(index, "tracks-test", [](Scene&) {});
    EXPECT_TRUE(runtime.engine().loadSceneNow(index));
  }
  Engine& engine() { return runtime.engine(); }
  Scene& scene() { return *runtime.engine().scene(); }
  GameObject& object(std::string name, Vec3 position = {}, GameObject* parent = nullptr) {
    GameObject& o = scene().createObject(std::move(name), parent);
    o.setPosition(position);
    return o;
  }
  // Frames of exactly one physics step each.
  void steps(int count) { runtime.frames(count, engine().time().fixedDeltaTime); }
  void frames(int count, float dt = 1.f / 60.f) { runtime.frames(count, dt); }

  GameRuntime runtime;
};

}  // namespace mopo::test

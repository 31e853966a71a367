#pragma once
// A running game (GameRuntime) with an empty scene, for the ride's small components: objects are placed
// by hand, real Box2D collides them and the real frame loop drives them.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/ClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/profile/ProfileKeys.h"
#include "game/ride/MobileCarController.h"
#include "scenes/GameRuntime.h"

namespace mopo::test {

class RideTestScene {
 public:
  // The track number is stored before the scene starts, as the garage would have done.
  explicit RideTestScene(int maa = 5) {
    runtime.profile().setInt(keys::maa, maa);
    // An index no real scene uses, so nothing of the game's own set-up runs.
    runtime.engine().registerScene(41, "ride-test", [](Scene&) {});
    EXPECT_TRUE(runtime.engine().loadSceneNow(41));
  }
  Engine& engine() { return runtime.engine(); }
  Scene& scene() { return *runtime.engine().scene(); }
  const audio::AudioClip& clip(std::string_view id) { return runtime.clips().clip(id); }

  GameObject& object(std::string name, Vec3 position = {}, GameObject* parent = nullptr) {
    GameObject& o = scene().createObject(std::move(name), parent);
    o.setPosition(position);
    return o;
  }
  // A static box whose top edge is at `top`.
  GameObject& ground(const char* tag = "Ground", float top = 0, bool trigger = false) {
    GameObject& g = object("ground", {0, top - 0.5f});
    g.setTag(tag);
    auto& box = g.addComponent<BoxCollider2D>(Vec2{60, 1});
    box.setTrigger(trigger);
    return g;
  }
  // The bike "mopo" as a holder of the controller's data. The controller is switched off, so its
  // start-up (which needs the whole riding scene) and its steps never run; operations sent by name
  // (AddFuel) still reach it.
  MobileCarController& idleBike(Vec3 position = {0, 5, 0}) {
    GameObject& bike = object("mopo", position);
    bike.setTag("Player");
    auto& car = bike.addComponent<MobileCarController>();
    car.enabled = false;
    return car;
  }

  // Frames of exactly one physics step each.
  void steps(int count) { runtime.frames(count, engine().time().fixedDeltaTime); }

  GameRuntime runtime;
};

}  // namespace mopo::test

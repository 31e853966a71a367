#pragma once
// A compact riding scene at index 1 inside a running game (GameRuntime): the bike "mopo" with a body and
// two wheels on wheel joints, contact watchers on the wheels, and every named object the bike's start
// looks up (labels, pedals, camera, rays, scenery movers, event sounds). Real Box2D, the real frame loop.
//
// Fill the profile, then load(); each steps() frame runs exactly one physics step and one frame step.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/fx/Animation.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "game/profile/ProfileKeys.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/kaasupolin.h"
#include "game/ride/nappikuva.h"
#include "game/ride/rengaskoskee.h"
#include "game/ride/sound1.h"
#include "game/tracks/CameraMove.h"
#include "game/tracks/seuraamopoa.h"
#include "game/tracks/takatausta.h"
#include "scenes/ride/BikeDefs.h"
#include "scenes/GameRuntime.h"
#include "scenes/sounds/GameSounds.h"

namespace mopo::test {

struct RideOptions {
  int bike = 0;
  float speed = 1500;  // the template's _speed
  bool ground = true;  // a flat static ground (tag "Ground") with its top at y = 0
  bool gravity = true; // without gravity and ground the bike floats still, touching nothing
  float fuel = 100;
  std::function<void(GameObject& bike)> dress;  // extra components on the bike
  std::function<void(GameObject& bike)> dressFirst;  // extra components added before the controller
  int sceneIndex = 1;  // 3 builds the same scene as the online race
};

class RidingTestScene {
 public:
  explicit RidingTestScene(RideOptions o = {}) : options(std::move(o)) {
    Engine& e = runtime.engine();
    for (const char* path : {"coinlappunewrecord", "coinlappuflip"}) {
      e.registerTemplate(path, [path](Scene& s, GameObject* parent) -> GameObject& {
        GameObject& label = s.createObject(path, parent);
        label.addComponent<ui::Text>(path, 24.f);
        return label;
      });
    }
    e.registerScene(options.sceneIndex, "ride-test", [this](Scene& s) { build(s); });
  }

  ProfileStore& profile() { return runtime.profile(); }
  Scene& scene() { return *runtime.engine().scene(); }
  void load() { ASSERT_TRUE(runtime.engine().loadSceneNow(options.sceneIndex)); }
  // Frames of exactly one physics step each.
  void steps(int count) { runtime.frames(count, runtime.engine().time().fixedDeltaTime); }

  // Live reward labels of one template under "Canvas".
  int labels(const std::string& path) const {
    int n = 0;
    for (const auto& c : canvas->children())
      if (c->name() == path && !c->removed()) ++n;
    return n;
  }
  // Sets both wheels' contact flags by hand (for a floating bike nothing overwrites them).
  void touch(int front, int rear) {
    frontWatch->koskee = front;
    rearWatch->koskee = rear;
  }

  RideOptions options;
  GameRuntime runtime;

  GameObject* bike = nullptr;
  MobileCarController* car = nullptr;
  Rigidbody2D* body = nullptr;
  Rigidbody2D* frontBody = nullptr;
  WheelJoint2D* rearJoint = nullptr;
  WheelJoint2D* frontJoint = nullptr;
  rengaskoskee* frontWatch = nullptr;
  rengaskoskee* rearWatch = nullptr;
  ParticleSystem* impact = nullptr;
  AudioSourceComponent* engineSource = nullptr;
  GameObject* canvas = nullptr;
  ui::Text* coinsLabel = nullptr;
  ui::Text* progressLabel = nullptr;
  ui::Text* wheelieLabel = nullptr;
  ui::Image* progressBar = nullptr;
  ui::Image* medal = nullptr;
  nappikuva* throttle = nullptr;
  nappikuva* brake = nullptr;
  kaasupolin* holder = nullptr;
  CameraMove* camera = nullptr;
  seuraamopoa* raysFollower = nullptr;
  takatausta* movers[4] = {};

 private:
  void build(Scene& s) {
    if (!options.gravity) s.physics().setGravity({0, 0});
    if (options.ground) {
      GameObject& g = s.createObject("ground");
      g.setTag("Ground");
      g.setPosition({0, -0.5f});
      g.addComponent<BoxCollider2D>(Vec2{400, 1}).setFriction(1.f);
    }
    const audio::ClipLibrary& clips = runtime.clips();

    // The HUD.
    canvas = &ui::makeCanvas(s);
    GameObject& coinsParent = s.createObject("coinsparent", canvas);
    coinsParent.addComponent<Animation>().addClip(AnimationClip::scalePulse("Pulse", 0.25f, 1.2f));
    coinsLabel = ui::makeLabel(coinsParent, "coins", "", {200, 40}).getComponent<ui::Text>();
    GameObject& medalObject = ui::makePanel(*canvas, "mitalikuva", {64, 64});
    medal = medalObject.getComponent<ui::Image>();
    medal->pictureOptional = true;
    medalObject.addComponent<Animation>().addClip(AnimationClip::scalePulse("Pulse", 0.3f, 1.4f));
    progressBar = ui::makePanel(*canvas, "Fuel", {300, 20}).getComponent<ui::Image>();
    progressLabel = ui::makeLabel(*canvas, "FuelText", "", {300, 40}).getComponent<ui::Text>();
    wheelieLabel = ui::makeLabel(*canvas, "Warning", "", {400, 80}).getComponent<ui::Text>();
    wheelieLabel->color.a = 0;

    // The pedals.
    auto pedal = [&](const char* name, int isBrake) {
      GameObject& p = ui::makePanel(*canvas, name, {160, 160});
      auto& n = p.addComponent<nappikuva>();
      n.mina = p.getComponent<ui::Image>();
      n.mina->pictureOptional = true;
      n.omakuva1 = std::string(name) + "_up";
      n.omakuvaiso = std::string(name) + "_down";
      n.onkojarru = isBrake;
      return &n;
    };
    throttle = pedal("Accelerator", 0);
    holder = &throttle->gameObject().addComponent<kaasupolin>();
    brake = pedal("FlipLeft", 1);
    brake->kaasunappi = &throttle->gameObject();

    // Event sounds, camera, rays, scenery movers.
    GameObject& sounds = s.createObject("sound1");
    sounds.addComponent<AudioSourceComponent>();
    auto& player = sounds.addComponent<sound1>();
    player.tuuliaani = &clips.clip(sounds::kWind);
    player.mitalivaihto = &clips.clip(sounds::kMedalChime);
    player.turbovislaus = &clips.clip(sounds::kTurboBlowOff);
    GameObject& cam = s.createObject("Main Camera");
    cam.addComponent<Camera>();
    camera = &cam.addComponent<CameraMove>();
    GameObject& raysObject = s.createObject("Rays");
    raysObject.addComponent<ParticleSystem>().settings.playOnStart = false;
    raysFollower = &raysObject.addComponent<seuraamopoa>();
    const char* moverNames[4] = {"takaliikkuja", "takaliikkuja2", "etuliikkuja", "etuliikkuja2"};
    for (int i = 0; i < 4; ++i) {
      GameObject& m = s.createObject(moverNames[i]);
      m.setPosition({static_cast<float>(i) * 10.f, 5, 0});
      movers[i] = &m.addComponent<takatausta>();
    }

    // Dust puff of the bike.
    GameObject& dust = s.createObject("impact");
    impact = &dust.addComponent<ParticleSystem>();
    impact->settings.playOnStart = false;

    // The bike: a frame on two sprung wheels, rear joint first; wheel tops touch y = 0 from above.
    bike = &s.createObject("mopo");
    bike->setTag("Player");
    bike->setPosition({0, 0.8f});
    body = &bike->addComponent<Rigidbody2D>();
    bike->addComponent<BoxCollider2D>(Vec2{1.6f, 0.4f});
    engineSource = &bike->addComponent<AudioSourceComponent>();
    GameObject* wheels[2] = {};
    for (int front = 0; front < 2; ++front) {
      const Vec2 at{front ? 0.7f : -0.7f, -0.45f};
      GameObject& w = s.createObject(front ? "WheelF" : "WhellB", bike);
      w.setLocalPosition({at.x, at.y, 0});
      auto& wheelBody = w.addComponent<Rigidbody2D>();
      w.addComponent<CircleCollider2D>(0.35f).setFriction(1.f);
      auto& watch = w.addComponent<rengaskoskee>();
      watch.isfrontwheel = front;
      auto& joint = bike->addComponent<WheelJoint2D>();
      joint.setAnchor(at);
      joint.connect(&wheelBody);
      (front ? frontJoint : rearJoint) = &joint;
      (front ? frontWatch : rearWatch) = &watch;
      if (front) frontBody = &wheelBody;
      wheels[front] = &w;
    }
    if (options.dressFirst) options.dressFirst(*bike);
    car = &bike->addComponent<MobileCarController>();
    car->moponumero = options.bike;
    car->_speed = options.speed;
    car->_rotationSpeed = 40;
    car->_fuel = options.fuel;
    car->enginePitch = bikeDef(options.bike).pitch;
    car->turbo = bikeDef(options.bike).turbo ? 1 : 0;
    car->policeSpeedCut = bikeDef(options.bike).policeSpeedCut;
    car->eturengas = wheels[1];
    car->takarengas = wheels[0];
    car->_impact = impact;
    car->_srcEngine = engineSource;
    car->_engineSound = &clips.clip(sounds::kEngineTone);
    car->mitalikuva2 = "medal_bronze";
    car->mitalikuva3 = "medal_gold";
    if (options.dress) options.dress(*bike);
  }
};

}  // namespace mopo::test

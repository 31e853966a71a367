#include "scenes/police/PoliceTemplate.h"

#include <vector>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/fx/Animation.h"
#include "engine/fx/ParticlePresets.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/ride/RideNames.h"
#include "game/ride/rengaskoskee.h"
#include "game/tracks/police.h"
#include "scenes/SceneKit.h"

namespace mopo {
namespace {

using kit::clipOf;
using kit::child;
using kit::sprite;

// Drawn under the bikes (20 and up), so a bike passing in front of the car stays in view. The wheels sit
// over the body, in its wheel wells.
constexpr int kOrderBody = 12;
constexpr int kOrderLamps = 13;
constexpr int kOrderWheels = 14;

// The car picture is drawn in body metres x 100 with its centre here in the body frame.
constexpr Vec2 kPictureCentre{0.05f, -0.3f};
constexpr Vec2 kPictureSize{4.7f, 2.f};
// The light bar's two domes, where police.json draws them.
constexpr Vec2 kRedLamp{-0.53f, 0.48f};
constexpr Vec2 kBlueLamp{0.03f, 0.48f};
constexpr float kFlashSeconds = 0.35f;

GameObject& buildWheel(GameObject& car, const char* name, Vec2 axle, int order) {
  const PoliceCarDef& def = policeCarDef();
  GameObject& w = child(car, name, axle);
  auto& rb = w.addComponent<Rigidbody2D>();
  w.addComponent<CircleCollider2D>(def.wheelRadius).setFriction(def.tyreGrip);
  rb.setMass(def.wheelMass);
  rb.setGravityScale(def.gravityScale);
  rb.setAngularDrag(def.wheelDrag);
  rb.setInterpolation(Interpolation2D::Interpolate);
  const float d = def.wheelRadius * 2.04f;
  sprite(w, "police_wheel", {d, d}, order);
  return w;
}

void mountWheel(GameObject& car, Rigidbody2D& wheel, Vec2 axle, bool front) {
  auto& j = car.addComponent<WheelJoint2D>();
  j.setAnchor(axle);
  j.setAxis({0, 1});
  j.setSuspension({front ? 4.5f : 5.f, 0.7f});
  j.setTranslationLimits(-0.14f, 0.12f);
  j.setUseLimits(true);
  j.connect(&wheel);
  j.setMotor({0, policeCarDef().motorTorque});  // on from the start: a still motor holds the car
}

// A lamp of the light bar: it fades from bright to dim and snaps back, so with the other lamp running
// the opposite way the two take turns.
void flashingLamp(GameObject& car, const char* name, const char* picture, Vec2 at, float from, float to) {
  GameObject& lamp = child(car, name, at);
  sprite(lamp, picture, {1.4f, 0.96f}, kOrderLamps);
  auto& anim = lamp.addComponent<Animation>();
  anim.addClip(AnimationClip::fade("Flash", kFlashSeconds, from, to, Ease::InOutSine).looping());
  anim.playOnStart = true;
}

}  // namespace

const PoliceCarDef& policeCarDef() {
  static const PoliceCarDef def;
  return def;
}

GameObject& buildPoliceCar(Scene& scene, GameObject* parent) {
  const PoliceCarDef& def = policeCarDef();
  GameObject& car = scene.createObject(ridenames::police, parent);
  car.setTag(ridenames::policeTag);
  auto& body = car.addComponent<Rigidbody2D>();
  // The hull in two convex pieces: the low body from bumper to bumper, and the cabin on top. The front
  // bumper reaches past the front wheel, so the car meets a bike with its body.
  car.addComponent<PolygonCollider2D>(std::vector<Vec2>{
      {-2.2f, -1.12f}, {2.25f, -1.12f}, {2.3f, -0.5f}, {2.1f, -0.3f}, {-2.1f, -0.3f}, {-2.25f, -0.45f}});
  car.addComponent<PolygonCollider2D>(
      std::vector<Vec2>{{-1.45f, -0.34f}, {1.0f, -0.34f}, {0.52f, 0.32f}, {-1.06f, 0.32f}});
  body.setMass(def.bodyMass);
  body.setGravityScale(def.gravityScale);
  body.setAngularDrag(155.f);
  body.setInterpolation(Interpolation2D::Interpolate);

  sprite(child(car, "Body", kPictureCentre), "police_car", kPictureSize, kOrderBody);
  flashingLamp(car, "LampRed", "police_lamp_red", kRedLamp, 1.f, 0.15f);
  flashingLamp(car, "LampBlue", "police_lamp_blue", kBlueLamp, 0.15f, 1.f);

  GameObject& rear = buildWheel(car, "WheelB", def.rearAxle, kOrderWheels);
  GameObject& front = buildWheel(car, "WheelF", def.frontAxle, kOrderWheels);
  mountWheel(car, *rear.getComponent<Rigidbody2D>(), def.rearAxle, false);
  mountWheel(car, *front.getComponent<Rigidbody2D>(), def.frontAxle, true);

  // Dust and a thump when the car comes down hard on its front wheel.
  GameObject& landing = child(car, "Landing", {def.frontAxle.x, def.frontAxle.y - def.wheelRadius});
  auto& dust = landing.addComponent<ParticleSystem>();
  makeDustPuff(dust, 1.3f);
  dust.settings.playOnStart = false;
  dust.settings.sortingOrder = kOrderWheels + 1;
  auto& thump = landing.addComponent<AudioSourceComponent>();
  thump.setVolume(0.6f);
  auto& watch = front.addComponent<rengaskoskee>();
  watch.isfrontwheel = 1;
  watch._impact = &dust;
  watch._impactSound = clipOf(scene, sounds::kLandingThump);
  watch._srcImpact = &thump;

  GameObject& sirenObject = child(car, "Siren", {0.f, 0.4f});
  auto& siren = sirenObject.addComponent<AudioSourceComponent>();
  siren.setClip(clipOf(scene, sounds::kSirenFar));
  siren.setLoop(true);
  siren.setVolume(0.f);

  auto& chase = car.addComponent<police>();
  chase.kaasu = def.kaasu;
  chase.eturengas = &front;
  chase.myaudio = &siren;
  chase.lahella = clipOf(scene, sounds::kSirenNear);
  chase.kaukana = clipOf(scene, sounds::kSirenFar);
  return car;
}

void registerPoliceTemplate(Engine& engine) {
  engine.registerTemplate(ridenames::police, [](Scene& scene, GameObject* parent) -> GameObject& {
    return buildPoliceCar(scene, parent);
  });
}

}  // namespace mopo

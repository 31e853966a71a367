#include "scenes/ride/BikeTemplates.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/fx/ParticlePresets.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/online/KingRaceNames.h"
#include "game/ride/CarDieTrigger.h"
#include "game/ride/DirtSplatterEff.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/RideNames.h"
#include "game/ride/rengaskoskee.h"
#include "game/ride/turbosound.h"
#include "game/tracks/etuiskariparent.h"
#include "scenes/SceneKit.h"
#include "scenes/online/OnlineRaceScene.h"

namespace mopo {
namespace {

using kit::clipOf;
using kit::child;
using kit::sprite;

// Drawing order of the bike's parts (higher on top).
constexpr int kOrderRearWheel = 20;
constexpr int kOrderBody = 23;
constexpr int kOrderPaint = 25;
constexpr int kOrderExhaust = 27;
constexpr int kOrderRider = 29;
constexpr int kOrderFrontWheel = 31;
constexpr int kOrderFork = 33;
constexpr int kOrderBubble = 40;

// Where each body style puts its parts, in the art frame (the pictures are drawn to match).
struct StyleLayout {
  const char* body;
  const char* paint;
  const char* trim;
  const char* fender;
  Vec2 pictureSize;           // body and paint pictures, metres
  Vec2 exhaust;               // centre of the stock exhaust
  float exhaustTilt;          // degrees
  Vec2 headset;               // where the fork meets the frame
  std::vector<Vec2> hull;     // the body's collider
};

const StyleLayout& layoutOf(BodyStyle style) {
  static const StyleLayout scooter{
      "bike_body_scooter", "bike_paint_scooter", "bike_trim_scooter", "bike_fender_scooter", {3.4f, 2.6f},
      {-0.75f, -0.78f}, 6.f, {0.8f, 0.35f},
      {{-1.55f, -0.6f}, {-0.3f, -0.75f}, {0.9f, -0.65f}, {1.1f, 0.35f}, {0.85f, 0.55f}, {-0.9f, 0.2f}, {-1.55f, -0.1f}}};
  static const StyleLayout dirt{
      "bike_body_dirt", "bike_paint_dirt", "bike_trim_dirt", "bike_fender_dirt", {3.6f, 2.6f},
      {-1.05f, -0.05f}, -16.f, {0.75f, 0.45f},
      {{-1.6f, 0.f}, {-0.6f, -0.75f}, {0.3f, -0.75f}, {0.9f, 0.3f}, {0.85f, 0.6f}, {-0.2f, 0.48f}, {-1.5f, 0.3f}}};
  static const StyleLayout big{
      "bike_body_big", "bike_paint_big", "bike_trim_big", "bike_fender_big", {4.0f, 2.6f},
      {-1.05f, -0.72f}, 4.f, {0.95f, 0.4f},
      {{-2.f, -0.55f}, {-0.6f, -0.85f}, {0.6f, -0.85f}, {1.5f, 0.2f}, {1.2f, 0.65f}, {-0.3f, 0.4f}, {-1.5f, 0.2f}, {-2.f, -0.1f}}};
  switch (style) {
    case BodyStyle::Scooter: return scooter;
    case BodyStyle::Dirt: return dirt;
    case BodyStyle::Big: return big;
  }
  return scooter;
}

// From the art frame (axles at y = -1) to the body frame, whose (0, -1) is the centre of mass.
Vec2 toBody(const BikeDef& def, Vec2 art) { return {art.x - def.centreOfMass.x, art.y - def.centreOfMass.y - 1.f}; }
std::vector<Vec2> toBody(const BikeDef& def, std::vector<Vec2> art) {
  for (Vec2& p : art) p = toBody(def, p);
  return art;
}

// A wheel body with its pictures; `brakes` adds the five brake discs (front only).
GameObject& buildWheel(GameObject& bike, const char* name, Vec2 axle, float radius, float mass, const BikeDef& def,
                       int order, bool brakes) {
  GameObject& w = child(bike, name, axle);
  auto& rb = w.addComponent<Rigidbody2D>();
  auto& shape = w.addComponent<CircleCollider2D>(radius);
  shape.setFriction(def.tyreGrip);
  rb.setMass(mass);
  rb.setGravityScale(def.gravityScale);
  rb.setAngularDrag(def.wheelDrag);
  rb.setInterpolation(Interpolation2D::Interpolate);
  const float d = radius * 2.f;
  // Children 0-4 rims, 5-9 tyres, then (front) 10-14 discs; only the stage-0 ones start shown.
  for (int i = 0; i < 5; ++i) child(w, "rim" + std::to_string(i)).setActive(i == 0);
  for (int i = 0; i < 5; ++i) child(w, "tyre" + std::to_string(i)).setActive(i == 0);
  if (brakes)
    for (int i = 0; i < 5; ++i) child(w, "disc" + std::to_string(i)).setActive(i == 0);
  for (int i = 0; i < 5; ++i) {
    sprite(*w.child(i), "bike_rim" + std::to_string(i), {d * 0.8f, d * 0.8f}, order + 1);
    sprite(*w.child(5 + i), "bike_tyre" + std::to_string(i), {d * 1.02f, d * 1.02f}, order);
    if (brakes) sprite(*w.child(10 + i), "bike_disc" + std::to_string(i), {d * 0.42f, d * 0.42f}, order + 2);
  }
  return w;
}

WheelJoint2D& mountWheel(GameObject& bike, Rigidbody2D& wheel, Vec2 axle, const BikeDef& def, bool front) {
  auto& j = bike.addComponent<WheelJoint2D>();
  j.setAnchor(axle);
  j.setAxis({0, 1});
  j.setSuspension({front ? def.frontHz : def.rearHz, def.suspensionDamping});
  j.setTranslationLimits(-def.droop, front ? def.frontBump : def.rearBump);
  j.setUseLimits(true);
  j.connect(&wheel);
  j.setMotor({0, def.motorTorque});
  j.setUseMotor(false);
  return j;
}

void buildExhausts(GameObject& bike, const BikeDef& def, const StyleLayout& L) {
  GameObject& parent = child(bike, ridenames::putkiparent, toBody(def, L.exhaust), L.exhaustTilt);
  for (int i = 0; i < 5; ++i) {
    GameObject& e = child(parent, "putki" + std::to_string(i));
    e.setActive(i == 0);
    // Twin-pipe bikes carry two pipes in every stage, the second a little higher.
    const int pipes = def.exhaustCount;
    for (int p = 0; p < pipes; ++p) {
      GameObject& pipe = child(e, "pipe" + std::to_string(p), {p * -0.12f, p * 0.17f});
      sprite(pipe, "bike_exhaust" + std::to_string(i), {1.2f, 0.5f}, kOrderExhaust - p);
    }
  }
}

// The fork sits on the front axle and reaches up to the headset; child 0 (the mudguard) is never
// switched, children 1-5 are the brake-stage forks. It follows the front wheel once that exists.
GameObject& buildFork(GameObject& bike, const BikeDef& def, const StyleLayout& L) {
  const Vec2 axle = def.frontAxle;
  const Vec2 reach{L.headset.x - axle.x, L.headset.y - axle.y};
  const float length = std::sqrt(reach.x * reach.x + reach.y * reach.y) + 0.15f;
  const float rake = std::atan2(-reach.x, reach.y) * 57.29578f;  // lean of the fork from upright
  GameObject& fork = child(bike, ridenames::etuiskariparent, toBody(def, axle));
  GameObject& fender = child(fork, "fender", {0.f, def.frontRadius * 0.82f});
  sprite(fender, L.fender, {def.frontRadius * 2.6f, def.frontRadius * 1.3f}, kOrderFork - 1, def.paint);
  for (int i = 0; i < 5; ++i) {
    GameObject& f = child(fork, "iskari" + std::to_string(i));
    f.setActive(i == 0);
    GameObject& tube = child(f, "tube", {reach.x * 0.5f, reach.y * 0.5f}, rake);
    sprite(tube, "bike_fork" + std::to_string(i), {0.32f, length}, kOrderFork);
  }
  return fork;
}

// The rider: a body hinged at the hip and a head hinged at the neck. Each has its centre of mass
// below its hinge, so it hangs like a pendulum and sways back upright after a jolt.
GameObject& buildRider(GameObject& bike, Rigidbody2D& bikeBody, const BikeDef& def) {
  GameObject& driver = child(bike, ridenames::Driver, toBody(def, def.seat));
  auto& rb = driver.addComponent<Rigidbody2D>();
  driver.addComponent<PolygonCollider2D>(
      std::vector<Vec2>{{-0.28f, 0.05f}, {0.12f, 0.0f}, {0.42f, 0.78f}, {0.15f, 1.0f}, {-0.22f, 0.75f}});
  rb.setMass(def.riderMass);
  rb.setGravityScale(def.gravityScale);
  rb.setCentreOfMass({0.f, -0.3f});
  rb.setAngularDrag(2.f);
  rb.setInterpolation(Interpolation2D::Interpolate);
  auto& hip = driver.addComponent<HingeJoint2D>();
  hip.connect(&bikeBody);
  hip.setLimits({-14.f, 10.f});
  hip.setUseLimits(true);

  GameObject& legs = child(driver, "Legs", {0.35f, -0.2f});
  sprite(legs, "rider_legs", {1.3f, 1.3f}, kOrderRider - 1);
  GameObject& torso = child(driver, "Torso", {0.45f, 0.45f});
  sprite(torso, "rider_torso", {1.8f, 1.8f}, kOrderRider, def.jacket);

  GameObject& head = child(driver, "Head", {0.18f, 1.02f});
  auto& hb = head.addComponent<Rigidbody2D>();
  head.addComponent<CircleCollider2D>(0.28f, Vec2{0.05f, 0.22f});
  hb.setMass(def.headMass);
  hb.setGravityScale(def.gravityScale);
  hb.setCentreOfMass({0.f, -0.1f});
  hb.setAngularDrag(2.f);
  hb.setInterpolation(Interpolation2D::Interpolate);
  auto& neck = head.addComponent<HingeJoint2D>();
  neck.connect(&rb);
  neck.setLimits({-10.f, 10.f});
  neck.setUseLimits(true);
  GameObject& helmet = child(head, "Helmet", {0.05f, 0.22f});
  sprite(helmet, "rider_helmet", {0.7f, 0.7f}, kOrderRider + 1, def.helmet);
  return driver;
}

ParticleSystem& dust(GameObject& o) {
  auto& p = o.addComponent<ParticleSystem>();
  makeDustPuff(p);
  p.settings.playOnStart = false;
  p.settings.sortingOrder = kOrderFrontWheel + 5;
  return p;
}

}  // namespace

GameObject& buildBike(Scene& scene, const BikeDef& def, GameObject* parent) {
  const StyleLayout& L = layoutOf(def.style);
  GameObject& bike = scene.createObject(ridenames::bikeTemplatePrefix + std::to_string(def.number), parent);
  bike.setTag(ridenames::PlayerTag);
  auto& body = bike.addComponent<Rigidbody2D>();
  bike.addComponent<PolygonCollider2D>(toBody(def, L.hull));
  body.setMass(def.bodyMass);
  body.setGravityScale(def.gravityScale);
  body.setCentreOfMass({0, -1});
  body.setInertia(def.bodyInertia);
  body.setAngularDrag(155.f);
  body.setInterpolation(Interpolation2D::Interpolate);

  // 0: the chat bubble, hidden until a rider says something online.
  GameObject& bubble = child(bike, "Bubble", {0, 2});  // where the online rules put it when shown
  sprite(bubble, "chat_bubble", {2.6f, 1.3f}, kOrderBubble);
  GameObject& said = child(bubble, "Text", {0, 0.1f});
  auto& text = said.addComponent<TextMesh>();
  text.size = 0.38f;
  text.color = Color::rgb(0x2D2A4A);
  text.bold = true;
  text.order = kOrderBubble + 1;
  bubble.setActive(false);

  const Vec2 art = toBody(def, {0, 0});
  sprite(child(bike, "Body", art), L.body, L.pictureSize, kOrderBody);
  sprite(child(bike, "Paint", art), L.paint, L.pictureSize, kOrderPaint, def.paint);
  sprite(child(bike, "Trim", art), L.trim, L.pictureSize, kOrderPaint + 1);  // under the pipes
  buildExhausts(bike, def, L);
  GameObject& fork = buildFork(bike, def, L);

  const Vec2 frontAxle = toBody(def, def.frontAxle), rearAxle = toBody(def, def.rearAxle);
  GameObject& front = buildWheel(bike, ridenames::WheelF, frontAxle, def.frontRadius, def.frontWheelMass, def,
                                 kOrderFrontWheel, true);
  fork.addComponent<etuiskariparent>().eturengas = &front;
  GameObject& rear = buildWheel(bike, ridenames::WhellB, rearAxle, def.rearRadius, def.rearWheelMass, def,
                                kOrderRearWheel, false);
  mountWheel(bike, *rear.getComponent<Rigidbody2D>(), rearAxle, def, false);
  mountWheel(bike, *front.getComponent<Rigidbody2D>(), frontAxle, def, true);
  buildRider(bike, body, def);

  // The crash sensor wraps the rider's back and head, so it meets the ground when the bike goes over.
  GameObject& die = child(bike, "DieCollider", toBody(def, def.seat));
  die.addComponent<PolygonCollider2D>(std::vector<Vec2>{
                                          {-0.42f, 0.2f}, {-0.5f, 0.95f}, {-0.1f, 1.62f}, {0.45f, 1.6f}, {0.6f, 1.1f}, {0.1f, 0.25f}})
      .setTrigger(true);

  GameObject& engineSound = child(bike, ridenames::EngineSound);
  auto& engineSrc = engineSound.addComponent<AudioSourceComponent>();
  engineSrc.setClip(clipOf(scene, sounds::kEngineTone));
  engineSrc.setLoop(true);
  engineSrc.setVolume(0.55f);
  // Idle at the bottom of the bike's pitch table until the drive step takes over.
  engineSrc.setPitch(def.pitch.lowest);
  engineSrc.playOnStart = true;

  GameObject& impact = child(bike, "Impact");
  auto& impactDust = dust(impact);

  GameObject& landing = child(bike, "Landing", {frontAxle.x, frontAxle.y - def.frontRadius});
  auto& landingDust = dust(landing);
  auto& thump = landing.addComponent<AudioSourceComponent>();
  thump.setVolume(0.8f);

  GameObject& spray = child(bike, "DirtSpray", {rearAxle.x - def.rearRadius * 0.6f, rearAxle.y - def.rearRadius * 0.85f});
  auto& dirt = spray.addComponent<ParticleSystem>();
  makeDirtSpray(dirt);
  dirt.settings.playOnStart = false;
  dirt.settings.sortingOrder = kOrderRearWheel - 1;
  GameObject& probe = child(bike, "DirtProbe", {rearAxle.x - def.rearRadius - 0.15f, rearAxle.y});
  auto& splatter = spray.addComponent<DirtSplatterEff>();
  splatter._dirtParts = &dirt;
  splatter._lineCast = &probe;

  // The controller and the sensors that feed it.
  auto& car = bike.addComponent<MobileCarController>();
  car.moponumero = def.number;
  car._speed = def.speed;
  car._rotationSpeed = def.rotationSpeed;
  car.enginePitch = def.pitch;
  car.turbo = def.turbo ? 1 : 0;
  car.policeSpeedCut = def.policeSpeedCut;
  car._fuel = def.fuel;
  car._fuelConsumption = 0;
  car._engineSound = clipOf(scene, sounds::kEngineTone);
  car._srcEngine = &engineSrc;
  car._impactSound = clipOf(scene, sounds::kLandingThump);
  car._srcImpact = &thump;
  car._impact = &impactDust;
  car.eturengas = &front;
  car.takarengas = &rear;
  car.mitalikuva2 = "medal_silver";
  car.mitalikuva3 = "medal_gold";
  car.kultainenpotta = "rider_helmet_gold";
  car.normipotta = "rider_helmet";

  for (auto [wheel, isFront] : {std::pair{&front, 1}, std::pair{&rear, 0}}) {
    auto& watch = wheel->addComponent<rengaskoskee>();
    watch.isfrontwheel = isFront;
    watch._impact = &landingDust;
    watch._impactSound = clipOf(scene, sounds::kLandingThump);
    watch._srcImpact = &thump;
  }
  die.addComponent<CarDieTrigger>()._carM = &car;

  // In the online race every bike is a networked object with its pose and state streams.
  if (scene.index() == kingnames::kOnlineScene) addOnlineBikeParts(bike);

  if (def.turbo) {
    GameObject& turbo = child(bike, ridenames::turboaani);
    auto& whistle = turbo.addComponent<AudioSourceComponent>();
    whistle.setClip(clipOf(scene, sounds::kWind));
    whistle.setLoop(true);
    whistle.setPitch(0.5f);
    whistle.setVolume(0.2f);
    whistle.playOnStart = true;
    turbo.addComponent<turbosound>().moponumero = 12;
  }
  return bike;
}

void registerBikeTemplates(Engine& engine) {
  for (const BikeDef& def : bikeDefs())
    engine.registerTemplate(ridenames::bikeTemplatePrefix + std::to_string(def.number),
                            [&def](Scene& scene, GameObject* parent) -> GameObject& { return buildBike(scene, def, parent); });
}

}  // namespace mopo

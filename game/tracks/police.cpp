// The chase car. Sections: type table, start and the chase's begin, drive (physics step), chase step
// (frame): tilt limit, overtaken, distance and jump, far, near, throttle.
#include "game/tracks/police.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RefFields.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/RideNames.h"
#include "game/ride/rengaskoskee.h"

namespace mopo {
namespace {

const Name kMopo(ridenames::mopo);

constexpr Vec2 kCentreOfMass{0, -1};
constexpr float kBeginDelay = 1.f;
constexpr float kRaiseLock = 0.5f;

// Past 75 degrees nose-up (and short of lying on its roof the other way) the car is held at 74.
constexpr float kTiltFrom = 75.f;
constexpr float kTiltTo = 230.f;
constexpr float kTiltHold = 74.f;

constexpr float kJumpDistance = 20.f;
constexpr Vec3 kJumpFromBike{-14.f, 2.f, 0.f};
constexpr float kFarDistance = 10.f;
constexpr float kFarClipDistance = 6.f;
constexpr float kFarBoost = 1.2f;

constexpr float kRaiseFar = 10.f;
constexpr float kRaiseNoWheelie = 0.1f;
constexpr float kCutLongWheelie = 0.5f;
constexpr float kShortWheelie = 1.f;
constexpr float kLongWheelie = 3.f;

constexpr float kThrottleRise = 0.01f;
constexpr float kDragOnGround = 155.f;
constexpr float kDragInAir = 300.f;

std::string clipName(const audio::AudioClip* clip) {
  return clip ? clip->name : std::string();
}

}  // namespace

const TypeInfo& police::staticType() {
  static const TypeInfo info = [] {
    TypeInfo t =
        TypeBuilder<police>("police")
            .field("distance", &police::distance)
            .field("kaasu", &police::kaasu)
            .readonly("_wheels", [](const police& p) { return Value(static_cast<int>(p._wheels.size())); })
            .readonly("_rig", [](const police& p) { return Value(bool(p._rig)); })
            .field("mass", &police::mass)
            .field("_speed", &police::_speed)
            .field("moponumero", &police::moponumero)
            .field("ready", &police::ready)
            .field("nostinopeutta", &police::nostinopeutta)
            .readonly("myaudio", [](const police& p) { return Value(bool(p.myaudio)); })
            .readonly("lahella", [](const police& p) { return Value(clipName(p.lahella)); })
            .readonly("kaukana", [](const police& p) { return Value(clipName(p.kaukana)); })
            .field("onkaukana", &police::onkaukana)
            .routine("otakohdemaahan", &police::otakohdemaahan)
            .routine("nostaanopeuttaa", &police::nostaanopeuttaa)
            .build();
    t.addField(objectRefField("eturengas", &police::eturengas));
    t.addField(objectRefField("mopo", &police::mopo));
    return t;
  }();
  return info;
}

void police::start() {
  _rig = gameObject().getComponent<Rigidbody2D>();
  _wheels.clear();
  for (WheelJoint2D* joint : gameObject().getComponents<WheelJoint2D>()) _wheels.emplace_back(joint);
  mass = kCentreOfMass;
  if (_rig) _rig->setCentreOfMass(mass);
  if (auto* profile = engine().services().get<ProfileStore>()) moponumero = profile->getInt(keys::mopo);
  if (eturengas) frontWatch_ = eturengas->getComponent<rengaskoskee>();
  startRoutine(otakohdemaahan());
}

Routine police::otakohdemaahan() {
  co_await wait(kBeginDelay);
  mopo = scene().find(kMopo);
  bike_ = mopo ? mopo->getComponent<MobileCarController>() : nullptr;
  if (!bike_) {
    log::warning("police: no bike \"mopo\" to chase");
    co_return;
  }
  // The bike says how much slower its chase car is (more for the slower bikes, so the first seconds
  // are a race, not a catch).
  _speed = bike_->_speed - bike_->policeSpeedCut;
  ready = 1;
}

Routine police::nostaanopeuttaa() {
  co_await wait(kRaiseLock);
  nostinopeutta = 0;
}

void police::fixedUpdate() {
  if (ready != 1) return;
  const float speed = onkaukana == 1 && kaasu > 0 ? -kFarBoost * kaasu * _speed : -(kaasu * _speed);
  for (const Ref<WheelJoint2D>& ref : _wheels) {
    WheelJoint2D* joint = ref.get();
    if (!joint) continue;
    JointMotor2D motor = joint->motor();
    motor.motorSpeed = speed;
    joint->setMotor(motor);
  }
}

void police::update() {
  if (ready != 1) return;
  GameObject& car = gameObject();

  // 1. Tilt limit.
  Vec3 euler = car.localEulerAngles();
  if (euler.z > kTiltFrom && euler.z < kTiltTo) {
    euler.z = kTiltHold;
    car.setLocalEulerAngles(euler);
  }

  GameObject* bike = mopo.get();
  MobileCarController* rider = bike_.get();
  if (!bike || !rider) return;  // the bike is gone: nothing left to chase

  // 2. Overtaken: stand still until the bike is ahead again.
  const Vec3 bikeAt = bike->position();
  const Vec3 carAt = car.position();
  if (bikeAt.x < carAt.x) {
    kaasu = 0;
    return;
  }

  // 3. Distance, and the jump when left far behind.
  distance = bikeAt.x - carAt.x;
  if (distance > kJumpDistance) {
    car.setPosition(bikeAt + kJumpFromBike);
    car.setLocalEulerAngles({0, 0, 0});
  }

  AudioSourceComponent* siren = myaudio.get();
  if (distance > kFarDistance) {
    // 4. Far: silent, and catching up by 10 at most every half second.
    if (siren) siren->setVolume(0);
    if (nostinopeutta == 0) {
      _speed += kRaiseFar;
      nostinopeutta = 1;
      startRoutine(nostaanopeuttaa());
    }
    onkaukana = 1;
  } else {
    // 5. Near: the siren, then the speed follows what the rider is doing.
    onkaukana = 0;
    if (siren) {
      siren->setVolume(1 - 0.1f * distance);
      siren->setClip(distance > kFarClipDistance ? kaukana : lahella);
      if (!siren->isPlaying()) siren->play();
    }
    if (rider->mytime < kShortWheelie) {
      _speed += kRaiseNoWheelie;
    } else if (rider->mytime > kLongWheelie && distance < kFarClipDistance) {
      _speed -= kCutLongWheelie;
    }
  }

  // 6. Throttle: builds up on the ground, full in the air with the nose damped hard.
  const rengaskoskee* front = frontWatch_.get();
  if (front && front->koskee == 1) {
    if (_rig) _rig->setAngularDrag(kDragOnGround);
    if (kaasu < 1) kaasu += kThrottleRise;
  } else {
    if (kaasu > 0) kaasu = 1;
    if (_rig) _rig->setAngularDrag(kDragInAir);
  }
}

}  // namespace mopo

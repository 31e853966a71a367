/*
 * Runs one bike through a ride. start caches the scene objects and profile values; the physics
 * step then turns pedal input into motor speeds, torque and wheelie time, and the frame step looks
 * after labels, medals, flips and crashes. The drive rules work on this object's own fields,
 * passed as a DriveState, and hand back values that are applied to the bodies and joints here.
 * Contacts and pedal calls change coins, the crash flag or _input for a later step to read. A copy
 * of another rider's bike leaves both steps early.
 */
#include "game/ride/MobileCarController.h"

// Sections: type table | start-up | physics step | frame step | pedal input | ride events.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RefFields.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/fx/Animation.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/net/rooms/NetworkedView.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Numbering.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/online/KingRace.h"
#include "game/online/verkkotiedot.h"
#include "game/ride/ChaseCatch.h"
#include "game/ride/DriveStep.h"
#include "game/ride/NumberFormat.h"
#include "game/ride/RideNames.h"
#include "game/ride/RunTape.h"
#include "game/ride/kaasupolin.h"
#include "game/ride/kolikko.h"
#include "game/ride/nappikuva.h"
#include "game/ride/rengaskoskee.h"
#include "game/ride/TrackPieces.h"
#include "game/ride/sound1.h"

namespace mopo {

namespace {

// Tracks numbered above this show no medal progress. The online track is handled before the test,
// so the limit does not concern it.
constexpr int kLastMedalTrack = 299;

// Tags and names, interned once.
const Name kCoinTag(ridenames::coinTag);
const Name kFinishTag(ridenames::finishTag);
const Name kGateTag(ridenames::gateTag);
const Name kDeliveryStart(ridenames::otakohdemaahan);

const char* const kFlipLabel = ridenames::flipLabel;

// A clip that is not set reads as an empty string, so the type table can be read at any time.
Value clipName(const audio::AudioClip* clip) { return Value(clip ? clip->name : std::string()); }

// The wheelie label's prefix loses letters as the wheelie grows.
const char* wheeliePrefix(float mytime) {
  // Each limit belongs to the next prefix: 14.9 still shows the whole word, exactly 15 already
  // shows the first shortened one.
  if (mytime < 15) return "Wheelie\n+";
  if (mytime < 17) return "Wheeli...\n+";
  if (mytime < 19) return "Wheel...\n+";
  if (mytime < 21) return "Whee...\n+";
  if (mytime < 23) return "Whe...\n+";
  if (mytime < 25) return "Wh...\n+";
  if (mytime < 27) return "W...\n+";
  return "\n+";
}

// Null goes in and null comes out, so the result of a scene lookup can be passed straight in and
// one test covers both a missing object and a missing component.
template <class T>
T* componentOn(GameObject* object) {
  return object ? object->getComponent<T>() : nullptr;
}

}  // namespace

// ---- type table -----------------------------------------------------------------------------------

const TypeInfo& MobileCarController::staticType() {
  using M = MobileCarController;
  // Built once, on the first call, and shared by later calls. References to objects and components
  // are exposed as read-only names, and _wheels and respawns as counts, while plain values are
  // bound to the members themselves.
  static const TypeInfo t =
      TypeBuilder<M>("MobileCarController")
          .field("_speed", &M::_speed)
          .field("_rotationSpeed", &M::_rotationSpeed)
          .field("_fuel", &M::_fuel)
          .field("_fuelConsumption", &M::_fuelConsumption)
          .readonly("_engineSound", [](const M& c) { return clipName(c._engineSound); })
          .readonly("_impactSound", [](const M& c) { return clipName(c._impactSound); })
          .readonly("_srcEngine", [](const M& c) { return Value(refName(c._srcEngine)); })
          .readonly("_srcImpact", [](const M& c) { return Value(refName(c._srcImpact)); })
          .readonly("_fuelImage", [](const M& c) { return Value(refName(c._fuelImage)); })
          .readonly("_lowFuelText", [](const M& c) { return Value(refName(c._lowFuelText)); })
          .readonly("_warningFlipText", [](const M& c) { return Value(refName(c._warningFlipText)); })
          .readonly("_impact", [](const M& c) { return Value(refName(c._impact)); })
          .readonly("rays", [](const M& c) { return Value(refName(c.rays)); })
          .readonly("raysobject", [](const M& c) { return Value(refName(c.raysobject)); })
          .readonly("eturengas", [](const M& c) { return Value(refName(c.eturengas)); })
          .readonly("takarengas", [](const M& c) { return Value(refName(c.takarengas)); })
          .readonly("_rig", [](const M& c) { return Value(refName(c._rig)); })
          .readonly("_wheels", [](const M& c) { return Value(static_cast<int>(c._wheels.size())); })
          .field("_input", &M::_input)
          .field("antaakaasua", &M::antaakaasua)
          .field("kaasulaskuri", &M::kaasulaskuri)
          .field("kaasulaskuri2", &M::kaasulaskuri2)
          .field("_isFliped", &M::_isFliped)
          .field("mass", &M::mass)
          .field("myspeed", &M::myspeed)
          .field("kaasuarvo", &M::kaasuarvo)
          .field("lentaa", &M::lentaa)
          .field("topspeed", &M::topspeed)
          .readonly("takatausta1", [](const M& c) { return Value(refName(c.takatausta1)); })
          .readonly("takatausta2", [](const M& c) { return Value(refName(c.takatausta2)); })
          .readonly("etutausta1", [](const M& c) { return Value(refName(c.etutausta1)); })
          .readonly("etutausta2", [](const M& c) { return Value(refName(c.etutausta2)); })
          .readonly("coinstext", [](const M& c) { return Value(refName(c.coinstext)); })
          .field("coins", &M::coins)
          .readonly("coinanimparent", [](const M& c) { return Value(refName(c.coinanimparent)); })
          .field("mytime", &M::mytime)
          .field("eturengasoliylhaal", &M::eturengasoliylhaal)
          .field("mytimescore", &M::mytimescore)
          .field("target1", &M::target1)
          .field("target2", &M::target2)
          .field("target3", &M::target3)
          .field("tomahdykset", &M::tomahdykset)
          .field("mitalikuva2", &M::mitalikuva2)
          .field("mitalikuva3", &M::mitalikuva3)
          .readonly("mitalikuvakohde", [](const M& c) { return Value(refName(c.mitalikuvakohde)); })
          .field("targetnumber", &M::targetnumber)
          .field("record", &M::record)
          .field("recordbike", &M::recordbike)
          .field("moponumero", &M::moponumero)
          .field("nayttirecordin", &M::nayttirecordin)
          .field("odometer", &M::odometer)
          .field("ilmalaskuri", &M::ilmalaskuri)
          .field("kaviilmassa", &M::kaviilmassa)
          .readonly("sound1", [](const M& c) { return Value(refName(c.sound1)); })
          .field("maa", &M::maa)
          .field("moottoriuppi", &M::moottoriuppi)
          .field("keulintaarvo", &M::keulintaarvo)
          .field("eturenkaanmassa", &M::eturenkaanmassa)
          .field("eturenkaanmassaalas", &M::eturenkaanmassaalas)
          .field("tekivoltin", &M::tekivoltin)
          .field("elossa", &M::elossa)
          .field("mydailyrecord", &M::mydailyrecord)
          .field("mychaserecord", &M::mychaserecord)
          .field("mypacketrecord", &M::mypacketrecord)
          .readonly("pakettiparent", [](const M& c) { return Value(refName(c.pakettiparent)); })
          .field("ready", &M::ready)
          .field("tippuijuuri", &M::tippuijuuri)
          .field("tippuijuurilaskuri", &M::tippuijuurilaskuri)
          .field("ismultiplayer", &M::ismultiplayer)
          .field("selectedpart0", &M::selectedpart0)
          .field("selectedpart1", &M::selectedpart1)
          .field("selectedpart2", &M::selectedpart2)
          .field("selectedpart3", &M::selectedpart3)
          .field("selectedpart4", &M::selectedpart4)
          .readonly("verkkoView", [](const M& c) { return Value(refName(c.verkkoView)); })
          .field("roomrecord", &M::roomrecord)
          .readonly("mylippu", [](const M& c) { return Value(refName(c.mylippu)); })
          .readonly("mynametext", [](const M& c) { return Value(refName(c.mynametext)); })
          .readonly("respawns", [](const M& c) { return Value(static_cast<int>(c.respawns.size())); })
          .field("takataustapaikka1", &M::takataustapaikka1)
          .field("takataustapaikka2", &M::takataustapaikka2)
          .field("etutaustapaikka1", &M::etutaustapaikka1)
          .field("etutaustapaikka2", &M::etutaustapaikka2)
          .field("mykingix", &M::mykingix)
          .field("vastuskingix", &M::vastuskingix)
          .field("oonkokingi", &M::oonkokingi)
          .field("kultainenpotta", &M::kultainenpotta)
          .field("normipotta", &M::normipotta)
          .field("myname", &M::myname)
          .field("restarttas", &M::restarttas)
          .field("restarttimer", &M::restarttimer)
          .field("turbo", &M::turbo)
          .field("policeSpeedCut", &M::policeSpeedCut)
          .op("SetVerticalInput", &M::SetVerticalInput)
          .op("SetHorizontalInput", &M::SetHorizontalInput)
          .op("AddFuel", &M::AddFuel)
          .routine("soitakunkkuu", &M::soitakunkkuu)
          .op("tallennarahat", &M::tallennarahat)
          .op("leaderboardiinjutut", &M::leaderboardiinjutut)
          .op("leaderboardiinjutut2", &M::leaderboardiinjutut2)
          .op("leaderboardiinjututB", &M::leaderboardiinjututB)
          .op("leaderboardiinjutut2B", &M::leaderboardiinjutut2B)
          .op("leaderboardiinjututBc", &M::leaderboardiinjututBc)
          .op("leaderboardiinjutut2Bc", &M::leaderboardiinjutut2Bc)
          .op("restarttia", &M::restarttia)
          .routine("soitastomppii", &M::soitastomppii)
          .routine("poistasulut", &M::poistasulut)
          .routine("otakohdemaahan", &M::otakohdemaahan)
          .op("koskeenytrengas", &M::koskeenytrengas)
          .routine("pakettikuolee", &M::pakettikuolee)
          .op("checkplayers", &M::checkplayers)
          .op("checkplayers3", &M::checkplayers3)
          .routine("etsilippuni", &M::etsilippuni)
          .routine("etsilippuni2", &M::etsilippuni2)
          .op("restarttia2", &M::restarttia2)
          .routine("restarttia2c", &M::restarttia2c)
          .op("etsikingi", &M::etsikingi)
          .op("kerrouuskunkku", &M::kerrouuskunkku)
          .op("voitinkai", &M::voitinkai)
          .op("kerrotulos", &M::kerrotulos)
          .build();
  return t;
}

// ---- start-up -------------------------------------------------------------------------------------

void MobileCarController::start() {
  // Fetched before anything else because the set-up helpers below read through it. A missing store
  // does not stop the ride: the reads in this function fall back to 0 or an empty string.
  profile_ = engine().services().get<ProfileStore>();
  if (!profile_) log::warning("MobileCarController on " + gameObject().name() + " has no profile store");
  auto readInt = [this](std::string_view key) { return profile_ ? profile_->getInt(key) : 0; };

  // The wheels' contact watchers and the front wheel's body are read every step.
  frontWatch_ = componentOn<rengaskoskee>(eturengas.get());
  rearWatch_ = componentOn<rengaskoskee>(takarengas.get());
  frontBody_ = componentOn<Rigidbody2D>(eturengas.get());
  // Only a warning: front() and rear() answer 0 without a watcher, so that wheel counts as being
  // in the air for the whole ride.
  if (!frontWatch_ || !rearWatch_)
    log::warning("bike " + gameObject().name() + " lacks a wheel contact watcher on eturengas or takarengas");
  // Has to be set before displaySetUp, which reads this bike's record with it.
  recordBikeKey_ = keys::record(moponumero);

  // 1-3: name, running time, part stages.
  myname = profile_ ? profile_->getString(keys::myname) : std::string();
  // The time scale belongs to the engine and not to this bike, so the ride sets it rather than
  // rely on the value it finds.
  engine().time().timeScale = 1;
  int* const slots[5] = {&selectedpart0, &selectedpart1, &selectedpart2, &selectedpart3, &selectedpart4};
  // The array's order ties slot s to its field, and the key also takes moponumero, so the stages
  // are looked up per bike.
  for (int s = 0; s < 5; ++s) *slots[s] = readInt(keys::partInUse(s, moponumero));

  // 4: the local riding scene.
  if (scene().index() == kRidingScene) {
    // Must come before the delivery test below, because maa is read from the profile in here.
    driveSetUp();
    displaySetUp();
    raysSetUp();
    odometer = profile_ ? profile_->getFloat(keys::odometer(moponumero)) : 0.f;
    if (maa == kDeliveryTrack) gameObject().send(kDeliveryStart);
    // The run is recorded (or played back) from its first step.
    if (auto* tape = componentOn<RunTape>(scene().find(Name(ridenames::runtape)))) tape->attach(*this);
    return;
  }

  // 5: the online race: the own bike rides, a copy is dressed by its owner's stream.
  onlineStart();
}

void MobileCarController::driveSetUp() {
  auto readInt = [this](std::string_view key) { return profile_ ? profile_->getInt(key) : 0; };

  moottoriuppi = readInt(keys::partInUse(1, moponumero));
  // Raises the speed in place, so this must run once per bike: a second call would add the bonus
  // again. With _speed at 1000 and stage 3 the result is 1150.
  _speed = _speed + static_cast<float>(50 * moottoriuppi);
  maa = readInt(keys::maa);
  // Starts latched, so a bike that begins the ride above the ground sets off no air effect. The
  // first wheel contact seen by update clears the latch.
  kaviilmassa = 1;

  _rig = gameObject().getComponent<Rigidbody2D>();
  // The order in which the joints are found here is the order in which driveWheels reads and
  // commands them.
  _wheels.clear();
  for (WheelJoint2D* w : gameObject().getComponents<WheelJoint2D>()) _wheels.emplace_back(w);

  if (_srcEngine && _engineSound) _srcEngine->playOneShot(*_engineSound);

  // A centre of mass one unit below the body's origin makes the bike harder to tip over. update
  // writes it again whenever the body's value differs from this field.
  mass = Vec2(0, -1);
  if (_rig) _rig->setCentreOfMass(mass);

  // The four scenery movers follow this bike.
  auto arm = [this](const char* name) -> GameObject* {
    // The warning covers both a missing object and one without a FollowsBike. In the second case
    // the object is still returned, so fixedUpdate goes on drifting the rear pair.
    GameObject* mover = scene().find(name);
    if (auto* t = componentOn<FollowsBike>(mover)) {
      t->followBike(gameObject());
    } else {
      log::warning(std::string("no scenery mover ") + name);
    }
    return mover;
  };
  takatausta1 = arm(ridenames::takaliikkuja);
  takatausta2 = arm(ridenames::takaliikkuja2);
  etutausta1 = arm(ridenames::etuliikkuja);
  etutausta2 = arm(ridenames::etuliikkuja2);
}

void MobileCarController::displaySetUp() {
  // Reports a missing object by name but still returns null. componentOn passes the null on, so a
  // scene without one of these objects loses that display and nothing else.
  auto need = [this](const char* name) {
    GameObject* o = scene().find(name);
    if (!o) log::warning(std::string("riding scene has no ") + name);
    return o;
  };

  // 1. Coin counter, medal picture, coin pulse.
  coinstext = componentOn<ui::Text>(need(ridenames::coins));
  mitalikuvakohde = need(ridenames::mitalikuva);
  medalImage_ = componentOn<ui::Image>(mitalikuvakohde.get());
  medalAnim_ = componentOn<Animation>(mitalikuvakohde.get());
  coinanimparent = componentOn<Animation>(need(ridenames::coinsparent));
  // Kept as the parent for the labels that showLabel creates.
  canvas_ = need(ridenames::Canvas);

  // 2. The coin balance.
  coins = profile_ ? profile_->getInt(keys::coins) : 0;
  if (coinstext) coinstext->text = std::to_string(coins);

  // 3. Event sounds and the progress and wheelie labels.
  sound1 = need(ridenames::sound1);
  // The type needs its full name because the member sound1 hides it inside this class.
  sound_ = componentOn<::mopo::sound1>(sound1.get());
  // medalProgress fills this image with the share of the current medal target and writes the
  // matching numbers into _lowFuelText, while _warningFlipText carries the wheelie label.
  _fuelImage = componentOn<ui::Image>(need(ridenames::Fuel));
  _lowFuelText = componentOn<ui::Text>(need(ridenames::FuelText));
  _warningFlipText = componentOn<ui::Text>(need(ridenames::Warning));

  // 4. The pedals drive this bike.
  GameObject* accelerator = need(ridenames::Accelerator);
  // Both component kinds are looked up on the accelerator and each is pointed at this bike on its
  // own, so either may be absent.
  if (auto* pedal = componentOn<nappikuva>(accelerator)) pedal->mopo = &gameObject();
  if (auto* holder = componentOn<kaasupolin>(accelerator)) holder->mopoa = &gameObject();
  if (auto* pedal = componentOn<nappikuva>(need(ridenames::FlipLeft))) pedal->mopo = &gameObject();

  // 5. The camera follows it.
  if (auto* follow = componentOn<FollowsBike>(need(ridenames::MainCamera))) follow->followBike(gameObject());

  // 6. Records.
  if (profile_) {
    // Without a store the five records keep the values their fields already have.
    record = profile_->getFloat(keys::bestRecord);
    mydailyrecord = profile_->getFloat(keys::dailyrecord);
    mychaserecord = profile_->getFloat(keys::mychaserecord);
    mypacketrecord = profile_->getFloat(keys::mypacketrecord);
    recordbike = profile_->getFloat(recordBikeKey_);
  }
}

void MobileCarController::raysSetUp() {
  // Without the object or its particle system rays stays null; fixedUpdate then leaves out the
  // particles but still plays the wind sound.
  raysobject = scene().find(ridenames::Rays);
  if (!raysobject) log::warning("riding scene has no Rays");
  rays = componentOn<ParticleSystem>(raysobject.get());
  if (auto* follow = componentOn<FollowsBike>(raysobject.get())) follow->followBike(gameObject());
}

// ---- physics step ---------------------------------------------------------------------------------

int MobileCarController::front() const { return frontWatch_ ? frontWatch_->koskee : 0; }
int MobileCarController::rear() const { return rearWatch_ ? rearWatch_->koskee : 0; }

bool MobileCarController::ownedHere() const {
  // A bike without a networked view is a local ride's; a copy of another rider's bike answers false.
  return !view_ || view_->isMine();
}

// A frame can hold several physics steps or none, so the frame's input is taken once and then
// passed through pedalForStep in each step. rideStep reports a wheelie as running or as ended,
// never both, so the label is not written and cleared in the same step.
void MobileCarController::fixedUpdate() {
  // 1. A copy of another rider's bike is moved by its owner, not here.
  if (ismultiplayer == 1 && !ownedHere()) return;
  // The step's pedal input: live, or played back.
  takeFrameInput();
  _input.x = pedals().pedalForStep(_input.x);

  // 2-5. Packet-loss cool-down, air time, scenery drift and odometer, wheelie.
  const RideStepEvents e = rideStep(*this, {front(), rear()}, myspeed, _isFliped);
  if (e.airEffect) {
    if (rays) rays->play();
    if (sound_) sound_->soitatuuli();
  }
  // myspeed comes from the last frame step. At a body speed of 10 it is 100, which drifts the rear
  // movers by -0.03 along their own x in each physics step.
  const Vec3 drift(e.drift, 0, 0);
  if (takatausta1) takatausta1->translate(drift, Space::Self);
  if (takatausta2) takatausta2->translate(drift, Space::Self);
  if (e.wheelieRuns) showWheelie();
  if (e.wheelieEnds) endWheelie();

  // 6-8. Ramps, wheel motors and engine pitch, lifting torque and the front wheel's weight. The pedal
  // is read here: a daily result just above may have let go of it.
  driveWheels(_input.x);
}

void MobileCarController::showWheelie() {
  const char* prefix = wheeliePrefix(mytime);
  // The text changes with the prefix or with the rounded time, so the key holds both. Going from
  // 14.9 to 15.1 the rounded time stays 15, but the prefix length goes from 9 to 11 and the label
  // is rewritten. The longest word and "Whee..." share length 9, yet their times lie too far apart
  // to be confused.
  const ShownNumber key{static_cast<int>(std::strlen(prefix)), std::round(static_cast<double>(mytime)), 0};
  if (_warningFlipText && key != wheelieShown_) {
    wheelieShown_ = key;
    _warningFlipText->text = prefix + formatWhole(mytime);
  }
}

// Whatever judges the finished wheelie has to come before bankWheelie, which adds mytime to
// mytimescore and sets it back to 0. The limits are strict, so a wheelie of exactly 10 brings no
// daily result.
void MobileCarController::endWheelie() {
  if (mytime > 1) recordsOfWheelieInProgress();
  if (maa == kDailyTrack && mytime > 10) dailyResult();
  // On the online track a wheelie above 10 while riding ends the attempt: room record, back to the
  // start, the victory test.
  if (maa == kOnlineTrack && mytime > kAttemptLength && elossa == 1) attemptEnd(true);
  // Not tied to the limits above: a wheelie of 0.5 sets no record but still counts towards the
  // run's sum.
  bankWheelie(*this);
  if (_warningFlipText) _warningFlipText->text.clear();
  // The text has just been cleared, so the remembered key must go too, or the next wheelie could
  // take its label for already shown.
  wheelieShown_ = {};
}

void MobileCarController::driveWheels(float x) {
  // The three lists share one index. A wheel whose joint is gone is left out of all of them, so
  // command i always belongs to live wheel i.
  liveWheels_.clear();
  wheelReadings_.clear();
  for (const Ref<WheelJoint2D>& wheel : _wheels) {
    if (WheelJoint2D* joint = wheel.get()) {
      liveWheels_.push_back(joint);
      wheelReadings_.push_back({joint->motor().motorSpeed, joint->jointSpeed()});
    }
  }
  // driveStep stops at the shorter of the two lists, so a wheel without a slot here would get no
  // command.
  wheelCommands_.resize(liveWheels_.size());

  // Filled by position, so this must follow the member order of DriveBike. Most members are
  // floats, and two of them swapped would still compile.
  const DriveBike bike{_speed, _rotationSpeed, _fuel, keulintaarvo, eturenkaanmassa, eturenkaanmassaalas, enginePitch};
  // With no engine source 0 goes in, and the pitch that comes back is not used.
  const float pitch = _srcEngine ? _srcEngine->pitch() : 0.f;
  const DriveCommands out =
      driveStep(*this, x, bike, wheelReadings_, wheelCommands_, pitch, time().fixedDeltaTime);

  for (std::size_t i = 0; i < liveWheels_.size(); ++i) {
    // A command is missing when the tank is empty, or when braking finds a motor speed that is no
    // longer negative. Otherwise, with _speed 1000 and kaasulaskuri2 at 0.5, full throttle gives
    // -500 and braking gives -250.
    if (!wheelCommands_[i]) continue;
    // The motor is read back whole and only its speed is changed, so its other settings survive
    // the write.
    JointMotor2D motor = liveWheels_[i]->motor();
    motor.motorSpeed = *wheelCommands_[i];
    liveWheels_[i]->setMotor(motor);
  }
  if (_srcEngine && _fuel > 0) _srcEngine->setPitch(out.pitch);
  // With keulintaarvo 1, kaasulaskuri 0.5 and _rotationSpeed 100, full throttle adds 750 and full
  // brake adds -500. At full throttle there is no torque until kaasulaskuri has passed 0.2.
  if (out.torque && _rig) _rig->addTorque(*out.torque);
  // An empty value keeps the last mass, as happens at full throttle until the lifting torque sets
  // in. The mass is written only when it really changes.
  if (out.frontMass && frontBody_ && frontBody_->mass() != *out.frontMass) frontBody_->setMass(*out.frontMass);
}

// ---- frame step -----------------------------------------------------------------------------------

void MobileCarController::takeFrameInput() {
  // The physics step and the frame step both call this, and the first call in a frame does the
  // work. However many physics steps a frame holds, pedalForFrame is asked once.
  if (inputFrame_ == time().frameCount) return;
  inputFrame_ = time().frameCount;
  _input.x = pedals().pedalForFrame(_input.x);
}

void MobileCarController::update() {
  if (!(ismultiplayer == 1 && !ownedHere())) takeFrameInput();
  const float x = _input.x;
  const float dt = time().deltaTime;

  // 1. Online: a copy does nothing here; the own bike's engine pitch goes to its state stream.
  if (ismultiplayer == 1) {
    if (!ownedHere()) return;
    if (stream_ && _srcEngine) stream_->pitch = _srcEngine->pitch();
  }

  // 2. Flip reward, once per flight.
  if (lentaa == 1 && tekivoltin == 0) {
    // Only a bike turned a little past upside down earns the reward: 200 degrees pays, 180 and 240
    // do not. lentaa was set by step 5 of an earlier frame, and tekivoltin blocks a second reward
    // until a wheel touches down.
    const float angle = gameObject().localEulerAngles().z;
    if (angle > 190 && angle < 230) {
      tekivoltin = 1;
      showLabel(kFlipLabel);
      coins += 100;
      if (coinanimparent) coinanimparent->play();
    }
  }

  // 3. Medal progress.
  medalProgress();

  // 4. Wheelie label and coin counter.
  if (front() == 0 && mytime > 0.9f) {
    if (_warningFlipText) {
      // The alpha moves by at most the frame's length in seconds, so a full fade takes one second
      // at any frame rate.
      Color& c = _warningFlipText->color;
      c = Color{1, 1, 1, moveTowards(c.a, 1, dt)};
    }
    // Kept playing for as long as the wheelie shows, not restarted every frame.
    if (coinanimparent && !coinanimparent->isPlaying()) coinanimparent->play();
    // A preview that leaves coins itself unchanged: the running wheelie and the banked ones count
    // three coins per unit. With 200 coins, mytime 4 and mytimescore 10 the counter shows 12 + 200
    // + 30 = 242.
    const float shownCoins = mytime * 3 + static_cast<float>(coins) + mytimescore * 3;
    const ShownNumber key{0, std::round(static_cast<double>(shownCoins)), 0};
    if (coinstext && key != coinsShown_) {
      coinsShown_ = key;
      coinstext->text = formatWhole(shownCoins);
    }
  } else {
    if (_warningFlipText) {
      Color& c = _warningFlipText->color;
      c = Color{1, 1, 1, moveTowards(c.a, 0, dt)};
    }
    if (coinanimparent) coinanimparent->stop();
  }

  // 5. Contact: spin is damped hard in the air unless a pedal is held.
  if (front() != 0 || rear() != 0) {
    if (_rig) _rig->setAngularDrag(155);
    // These four go together. They close the flight, so that the next one can earn a flip reward
    // and set off the air effect again.
    lentaa = 0;
    ilmalaskuri = 0;
    kaviilmassa = 0;
    tekivoltin = 0;
  } else {
    if (_rig) _rig->setAngularDrag(x == 0 ? 300.f : 155.f);
    lentaa = 1;
  }

  // 6. Centre of mass and speed.
  if (_rig) {
    if (_rig->centreOfMass() != mass) _rig->setCentreOfMass(mass);
    // Built from the length of the velocity, so rolling backwards counts like riding forwards.
    // rideStep uses it for the odometer and for wheelie growth: at a speed of 10 a wheelie gains
    // 0.1 per physics step.
    myspeed = 10 * _rig->velocity().length();
  }

  // 7. Crash.
  // Online the crash ends the attempt instead: back to the start after a second.
  if (_isFliped && elossa == 1) {
    if (maa == kOnlineTrack)
      attemptEnd(false);
    else
      crashRun();
  }

  // 8. Brake: the motors let go; the next physics step's motor write switches them on again.
  if (x < -0.1f)
    for (const Ref<WheelJoint2D>& wheel : _wheels)
      if (wheel) wheel->setUseMotor(false);

  // Comes after the frame's input has been used, and is reached only by a bike that is driven
  // here, since a copy has returned above.
  pedals().frameDone(dt);
}

// Compares the run's total with three targets, from the highest down, and updates the bar, the
// label and the medal. A total exactly on a target still belongs to the row below it. targetnumber
// holds the stage reached, 0 to 3, and keeps each medal change from repeating every frame.
void MobileCarController::medalProgress() {
  const float t = total();
  // The label is rebuilt only when what it shows changes: this runs every frame.
  auto label = [this](int row, float shown, int target, auto text) {
    // The row is part of the key because two rows can show the same number in a different layout.
    // The text is passed as a function, so no string is built while the key stays the same.
    const ShownNumber key{row, std::round(static_cast<double>(shown)), target};
    if (key == medalShown_) return;
    medalShown_ = key;
    if (_lowFuelText) _lowFuelText->text = text();
  };
  auto bar = [this](float fill) {
    if (_fuelImage) _fuelImage->setFillAmount(fill);
  };
  auto firstRow = [&] {
    // Below 1 the label is a fixed zero with a row number of its own, so a total of 0.7 is not
    // shown as 1.
    if (t < 1)
      label(0, 0, target1, [&] { return "0/" + std::to_string(target1); });
    else
      label(1, t, target1, [&] { return formatWhole(t) + "/" + std::to_string(target1); });
    // The bar measures the whole total against the current target, so it drops back once a target
    // is passed. With targets 40 and 100 it is full at 40 and shows 0.41 at 41.
    bar(t / static_cast<float>(target1));
  };

  if (maa == kOnlineTrack) {
    // Online only the first target is shown, and no medal is ever changed.
    firstRow();
    return;
  }
  if (maa > kLastMedalTrack) return;

  // Each change is made only from the stage before it, so a jump over a target skips its medal.
  if (t > static_cast<float>(target3)) {
    // Passes 0 instead of the total, so the key stays constant and the label is written once,
    // however far the total climbs.
    label(4, 0, target3, [&] { return std::to_string(target3) + "/" + std::to_string(target3); });
    bar(1);
    if (targetnumber == 2) {
      // Stages 2 and 3 share one picture; the last step is marked by the replayed animation and
      // the repeated sound.
      medalChange(mitalikuva3, 3);
      startRoutine(soitakunkkuu());
    }
  } else if (t > static_cast<float>(target2)) {
    label(3, t, target3, [&] { return formatWhole(t) + "/" + std::to_string(target3); });
    bar(t / static_cast<float>(target3));
    if (targetnumber == 1) {
      medalChange(mitalikuva3, 2);
      if (sound_) sound_->soitamitalinvaihto();
    }
  } else if (t > static_cast<float>(target1)) {
    label(2, t, target2, [&] { return formatWhole(t) + "/" + std::to_string(target2); });
    bar(t / static_cast<float>(target2));
    if (targetnumber == 0) {
      medalChange(mitalikuva2, 1);
      if (sound_) sound_->soitamitalinvaihto();
    }
  } else {
    firstRow();
  }
}

// The stage moves on even when the scene has no medal image or animation. If it did not, the
// caller would repeat the change and its sound in every frame.
void MobileCarController::medalChange(const std::string& picture, int stage) {
  if (medalImage_) medalImage_->setPicture(picture);
  if (medalAnim_) medalAnim_->play();
  targetnumber = stage;
}

void MobileCarController::showLabel(const char* templatePath) {
  // The label is created as a child of the canvas, so the local position set next is the canvas's
  // own origin. If nothing could be created, the call has no effect.
  GameObject* label = scene().instantiate(templatePath, {}, {}, canvas_.get());
  if (label) label->setLocalPosition({0, 0, 0});
}

// Plays the medal sound at 0, 0.5 and 1 second. Each wait gives control back to the game, so
// sound_ is tested again before each use.
Routine MobileCarController::soitakunkkuu() {
  if (sound_) sound_->soitamitalinvaihto();
  co_await wait(0.5f);
  if (sound_) sound_->soitamitalinvaihto();
  co_await wait(0.5f);
  if (sound_) sound_->soitamitalinvaihto();
}

// ---- pedal input ----------------------------------------------------------------------------------

void MobileCarController::SetVerticalInput(int _value) {
  // Only stored here; the steps act on it later. Callers should pass 1, 0 or -1, because the ramps
  // and the lifting torque in driveStep test for exactly 1 and -1.
  _input.x = static_cast<float>(_value);

  // A dust puff when pulling away.
  if (_value == 1 && rear() == 1 && kaasulaskuri2 < 0.5f && _impact) {
    // Puts the puff 0.3 below the rear wheel's position. Without a rear wheel it plays wherever
    // the effect was last placed.
    if (takarengas) _impact->gameObject().setPosition(takarengas->position() + Vec3(0, -0.3f, 0));
    _impact->play();
  }
  // The turbo blows off when the throttle is let go on boost.
  if (turbo == 1 && _input.x == 0 && kaasulaskuri > 0.1f && sound_) sound_->soitaturbo();
}

void MobileCarController::SetHorizontalInput(int _value) { _input.y = static_cast<float>(_value); }

// ---- ride events ----------------------------------------------------------------------------------

void MobileCarController::onTriggerEnter(Collider2D& other) {
  GameObject& o = other.gameObject();
  if (o.compareTag(kCoinTag)) {
    // A coin pays once: a collected coin flying off must not pay again on another touch.
    kolikko* coin = o.getComponent<kolikko>();
    // An object that has the coin tag but no kolikko component pays nothing either.
    if (!coin || coin->otti != 0) return;
    coin->koski();
    // A coin whose myarvo is 100 adds 5, and any other value adds 10.
    coins += coin->myarvo == 100 ? 5 : 10;
    if (coinanimparent) coinanimparent->play();
  } else if (o.compareTag(kFinishTag)) {
    // The finish counts only while elossa is 1, the same condition under which update accepts a
    // crash.
    if (elossa == 1) finishRun();
  } else if (o.compareTag(kGateTag)) {
    if (auto* piece = o.getComponent<GatePiece>()) piece->koskee();
    if (_impact) {
      _impact->gameObject().setPosition(o.position());
      _impact->play();
    }
    if (_rig) {
      // A gate touched as a trigger stops the bike dead, both its travel and its spin. A gate hit
      // as a solid body, in onCollisionEnter, leaves the velocity to the physics.
      _rig->setVelocity({0, 0});
      _rig->setAngularVelocity(0);
    }
  }
}

void MobileCarController::onCollisionEnter(const Collision2D& collision) {
  GameObject* other = collision.gameObject;
  if (!other) return;
  // Shared by the gate and the chase car below. The puff is placed at the bike's rear wheel, not
  // at the point of contact.
  auto dustAtRearWheel = [this] {
    if (!_impact) return;
    if (takarengas) _impact->gameObject().setPosition(takarengas->position() + Vec3(0, -0.3f, 0));
    _impact->play();
  };

  if (other->compareTag(kGateTag)) {
    if (auto* piece = other->getComponent<GatePiece>()) piece->koskee();
    dustAtRearWheel();
  }
  if (isChaseCar(*other)) {
    caughtByBody(*other);
    dustAtRearWheel();
    // Raises the flag and no more: the crash itself is carried out by step 7 of update, which also
    // checks elossa.
    _isFliped = true;
  }
}

// Keeps the tank within 0 to 100: 90 plus 20 gives 100, and a negative count can drain it no
// further than 0. At 0 driveStep no longer commands the motors or the engine pitch.
void MobileCarController::AddFuel(float fuelCount) { _fuel = std::clamp(_fuel + fuelCount, 0.f, 100.f); }

}  // namespace mopo

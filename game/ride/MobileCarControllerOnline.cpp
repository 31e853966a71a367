// The bike in the online race: the start of the own bike and of a copy, the end of an attempt with the
// room record and the return to the start, the crown checks, the victory and another rider's win, the
// labels of flags and name tags and the published score.
//
// Sections: start | attempt end and return | crown | victory | labels and score | room access.

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/fx/Animation.h"
#include "engine/net/rooms/NetworkedView.h"
#include "engine/net/rooms/RoomNetwork.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Text.h"
#include "game/online/BikeDress.h"
#include "game/online/KingRace.h"
#include "game/online/KingRaceNames.h"
#include "game/online/RaceRejoin.h"
#include "game/online/verkkotiedot.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/ride/CarDieTrigger.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/TrackPieces.h"

namespace mopo {
namespace {

const Name kFlagTag(kingnames::flagTag);
const Name kNameTagTag(kingnames::nameTagTag);
const Name kPlayerTag(kingnames::PlayerTag);
const Name kStartPlace(kingnames::alkupaikka);
const Name kWhellB(kingnames::WhellB);
const Name kWheelF(kingnames::WheelF);
const Name kDieCollider(kingnames::DieCollider);
const Name kDriver(kingnames::Driver);
const Name kHead(kingnames::Head);
constexpr BodyConstraints2D kHeld{true, true, true};

net::rooms::NetworkedView* viewOf(const GameObject& o) { return o.getComponent<net::rooms::NetworkedView>(); }

void extrapolate(GameObject& o) {
  if (auto* body = o.getComponent<Rigidbody2D>()) body->setInterpolation(Interpolation2D::Extrapolate);
}

// This device's own player in the room it is in, or null.
const net::rooms::RoomPlayer* ownPlayer(const net::rooms::RoomNetwork* rooms) {
  const net::rooms::RoomState* room = rooms ? rooms->client().room() : nullptr;
  return room ? room->player(rooms->client().actor()) : nullptr;
}

// The text label on child 0 of a flag or a name tag.
void labelChild0(GameObject& o, const std::string& text) {
  GameObject* c = o.child(0);
  if (!c) return;
  if (auto* mesh = c->getComponent<TextMesh>()) mesh->text = text;
}

}  // namespace

// ---- start ----------------------------------------------------------------------------------------

void MobileCarController::onlineStart() {
  ismultiplayer = 1;
  stream_ = gameObject().getComponent<verkkotiedot>();
  rooms_ = engine().services().get<net::rooms::RoomNetwork>();
  view_ = viewOf(gameObject());
  verkkoView = view_.get();
  // The winner's call reaches every rider's bike; kerrotulos itself keeps to the owner's device.
  if (view_) view_->onRpc(kingnames::kerrotulos, [this](const net::rooms::RpcCall& c) { kerrotulos(c.text(0)); });
  if (ownedHere())
    ownBikeStart();
  else
    copyStart();
}

void MobileCarController::ownBikeStart() {
  // 1-2. The race is to 1000; the bike drives as in a local ride.
  target1 = static_cast<int>(kWinningTotal);
  driveSetUp();
  // A game started again mid-race (back as the same rider) goes on from the total and the room record
  // the room kept.
  if (const net::rooms::RoomPlayer* me = ownPlayer(rooms_)) {
    if (me->score > 0) mytimescore = static_cast<float>(me->score);
    if (const auto kept = online::keptRecordOf(*me)) {
      roomrecord = kept->roomrecord;
      if (stream_) stream_->myscore = roomrecord;
    }
  }
  // 3. Where the movers stand, for the return to the start.
  if (takatausta1) takataustapaikka1 = takatausta1->localPosition();
  if (takatausta2) takataustapaikka2 = takatausta2->localPosition();
  if (etutausta1) etutaustapaikka1 = etutausta1->localPosition();
  if (etutausta2) etutaustapaikka2 = etutausta2->localPosition();
  // 4. Labels, pedals, camera, records, rays, odometer.
  displaySetUp();
  raysSetUp();
  odometer = profile_ ? profile_->getFloat(keys::odometer(moponumero)) : 0.f;
  // 5. The own flag and name tag, a second from now.
  gameObject().send(&MobileCarController::etsilippuni);
  // 6. The fitted stages, and the wheels and crash sensor on the riders' layer.
  dressStages(gameObject(), {selectedpart2, selectedpart3, selectedpart4, selectedpart0}, kingnames::kRiderLayer);
  if (GameObject* die = gameObject().findChild(kDieCollider)) die->setLayer(kingnames::kRiderLayer);
  // 7. Labels every 2 s, the score every second.
  invokeRepeating(&MobileCarController::checkplayers, 0.f, 2.f);
  invokeRepeating(&MobileCarController::checkplayers3, 0.f, 1.f);
}

void MobileCarController::copyStart() {
  // 1. On the riders' layer, drawn ahead between updates.
  gameObject().setLayer(kingnames::kRiderLayer);
  extrapolate(gameObject());
  // 2. Wheels likewise; the copy never crashes here; its rider's body only senses.
  for (int i = 0; i < gameObject().childCount(); ++i) {
    GameObject& c = *gameObject().child(i);
    const Name n = c.nameId();
    if (n == kWhellB || n == kWheelF) {
      c.setLayer(kingnames::kRiderLayer);
      extrapolate(c);
    } else if (n == kDieCollider) {
      if (auto* sensor = c.getComponent<CarDieTrigger>()) c.removeComponent(*sensor);
    } else if (n == kDriver) {
      if (auto* body = c.getComponent<PolygonCollider2D>()) body->setTrigger(true);
      extrapolate(c);
      for (int j = 0; j < c.childCount(); ++j)
        if (c.child(j)->nameId() == kHead) extrapolate(*c.child(j));
    }
  }
  // 3. Its owner's name tag follows it; labels every 2 s.
  gameObject().send(&MobileCarController::etsilippuni2);
  invokeRepeating(&MobileCarController::checkplayers, 0.f, 2.f);
}

// ---- attempt end and return -----------------------------------------------------------------------

void MobileCarController::attemptEnd(bool longWheelie) {
  // 1.
  elossa = 0;
  log::info(longWheelie ? "ekaa" : "ekaa2");
  // 2. The room record moves the own flag to where it was set.
  if (mytime > roomrecord) {
    roomrecord = mytime;
    if (mylippu) mylippu->setPosition(gameObject().position());
    if (stream_) stream_->myscore = roomrecord;
    // Kept on the own player in the room, so a game started again finds the record and the flag.
    if (rooms_) rooms_->client().setProperties(online::keptRecordProperties(roomrecord, gameObject().position()));
  }
  // 3-5.
  notice(kingnames::restartNotice, {0, -120, 0});
  restarttia2();
  if (longWheelie && mytime + mytimescore > kWinningTotal) voitinkai();
  // 6-7. After a victory both are 0.
  publishScore(mytime + mytimescore);
  mytimescore = mytimescore + mytime;
  mytime = 0;
}

void MobileCarController::restarttia2() {
  etsikingi();
  eturengasoliylhaal = 0;
  restarttas = 1;  // the respawn marker counts itself out in the physics step
  gameObject().send(&MobileCarController::restarttia2c);
}

Routine MobileCarController::restarttia2c() {
  co_await wait(1.f);
  if (GameObject* start = scene().find(kStartPlace)) {
    gameObject().setPosition(start->position());
    gameObject().setLocalEulerAngles({0, 0, 0});
  }
  if (takatausta1) takatausta1->setLocalPosition(takataustapaikka1);
  if (takatausta2) takatausta2->setLocalPosition(takataustapaikka2);
  if (etutausta1) etutausta1->setLocalPosition(etutaustapaikka1);
  if (etutausta2) etutausta2->setLocalPosition(etutaustapaikka2);
  if (_rig) {
    _rig->setVelocity({0, 0});
    _rig->setAngularVelocity(0);
    _rig->setConstraints(kHeld);
  }
  gameObject().send(&MobileCarController::poistasulut);
  _isFliped = false;
}

// ---- crown ----------------------------------------------------------------------------------------

namespace {
std::vector<FlagSeen> flagsSeen(const Scene& scene, const MobileCarController& bike) {
  std::vector<FlagSeen> flags;
  for (GameObject* flag : scene.findAllWithTag(kFlagTag)) flags.push_back({flag->position().x, bike.ownsObject(*flag)});
  return flags;
}
}  // namespace

void MobileCarController::crownOn() {
  setHelmets(gameObject(), kultainenpotta);
  if (stream_) stream_->oonkokingi = 1;
}

CrownOutcome MobileCarController::checkCrownNow() {
  CrownState state{mykingix, vastuskingix, oonkokingi};
  const CrownOutcome out = checkCrown(state, flagsSeen(scene(), *this));
  mykingix = state.mykingix;
  vastuskingix = state.vastuskingix;
  return out;
}

void MobileCarController::etsikingi() {
  const CrownOutcome out = checkCrownNow();
  if (out.holds) {
    if (out.newKing) {
      notice(kingnames::newKingNotice, {0, 0, 0}, newKingText(profile_ ? profile_->getString(keys::myname) : ""));
      notice(kingnames::kingAnimation, {0, -100, 0});
      gameObject().send(&MobileCarController::soitakunkkuu);
    }
    oonkokingi = 1;
    crownOn();
  } else {
    // The streamed flag stays as it was: the others learn of the loss from the claimant's device.
    oonkokingi = 0;
    setHelmets(gameObject(), normipotta, stream_ ? stream_->normipottaTint : Color{1, 1, 1, 1});
  }
}

void MobileCarController::kerrouuskunkku(const std::string& nimi) {
  const CrownOutcome out = checkCrownNow();
  if (out.holds) {
    if (out.newKing) {
      notice(kingnames::newKingNotice, {0, 0, 0}, newKingText(profile_ ? profile_->getString(keys::myname) : ""));
      notice(kingnames::kingAnimation, {0, 100, 0});
    }
    oonkokingi = 1;
    crownOn();
  } else {
    if (stream_) stream_->oonkokingi = 0;
    setHelmets(gameObject(), normipotta, stream_ ? stream_->normipottaTint : Color{1, 1, 1, 1});
    if (out.lostCrown) notice(kingnames::newKingNotice, {0, 100, 0}, crownLostText(nimi));
    oonkokingi = 0;
  }
}

// ---- victory --------------------------------------------------------------------------------------

void MobileCarController::voitinkai() {
  // 1-3. The notice, 2000 coins, the medal's pulse.
  notice(kingnames::newKingNotice, {0, -100, 0}, kVictoryText);
  if (profile_) {
    profile_->setInt(keys::coins, profile_->getInt(keys::coins) + kVictoryCoins);
    coins = profile_->getInt(keys::coins);
  }
  if (medalAnim_) medalAnim_->play();
  // 4. Every other rider's bike hears who won.
  for (GameObject* rider : scene().findAllWithTag(kPlayerTag))
    if (!ownsObject(*rider)) tellWinnerTo(*rider);
  // 5-6. The run's coins, then everything from 0 again.
  tallennarahat();
  mytime = 0;
  mytimescore = 0;
  restarttia2();
  publishScore(0);
  gameObject().send(&MobileCarController::soitakunkkuu);
}

void MobileCarController::kerrotulos(const std::string& nimiaa) {
  // The call reaches this bike on every device; only its owner's device acts on it.
  if (!ownedHere()) return;
  notice(kingnames::newKingNotice, {0, -100, 0}, wonText(nimiaa));
  tallennarahat();
  restarttia2();
  mytime = 0;
  mytimescore = 0;
  publishScore(0);
}

// ---- labels and score -----------------------------------------------------------------------------

void MobileCarController::checkplayers() {
  for (Name tag : {kFlagTag, kNameTagTag})
    for (GameObject* o : scene().findAllWithTag(tag))
      if (!ownsObject(*o)) labelChild0(*o, ownerNickname(*o));
}

void MobileCarController::checkplayers3() { publishScore(mytime + mytimescore); }

Routine MobileCarController::etsilippuni() {
  co_await wait(1.f);
  const std::string nick = localNickname();
  for (GameObject* flag : scene().findAllWithTag(kFlagTag)) {
    if (!ownsObject(*flag)) continue;
    mylippu = flag;
    labelChild0(*flag, nick);
  }
  for (GameObject* tag : scene().findAllWithTag(kNameTagTag)) {
    if (!ownsObject(*tag)) continue;
    if (auto* follower = tag->getComponent<FollowsBike>()) follower->followBike(gameObject());
    labelChild0(*tag, nick);
  }
  // Back in a race with a record kept: the flag stands where the record put it, so a rider who held the
  // crown gets it back now rather than at the next return to the start.
  if (const net::rooms::RoomPlayer* me = ownPlayer(rooms_); me && mylippu && online::keptRecordOf(*me))
    etsikingi();
}

Routine MobileCarController::etsilippuni2() {
  co_await wait(1.f);
  const std::uint32_t owner = ownerActor(gameObject());
  for (GameObject* tag : scene().findAllWithTag(kNameTagTag))
    if (ownerActor(*tag) == owner)
      if (auto* follower = tag->getComponent<FollowsBike>()) follower->followBike(gameObject());
}

void MobileCarController::notice(const char* templatePath, Vec3 at, const std::string& text) {
  GameObject* label = scene().instantiate(templatePath, {}, {}, canvas_.get());
  if (!label) return;
  label->setLocalPosition(at);
  if (text.empty()) return;
  if (auto* words = label->getComponentInChildren<ui::Text>(true)) words->text = text;
}

void MobileCarController::publishScore(float total) {
  if (rooms_) rooms_->client().setScore(roomScore(total));
}

// ---- room access ----------------------------------------------------------------------------------

// An object without a networked view is no other device's.
bool MobileCarController::ownsObject(const GameObject& o) const {
  const net::rooms::NetworkedView* v = viewOf(o);
  return !v || v->isMine();
}
std::uint32_t MobileCarController::ownerActor(const GameObject& o) const {
  const net::rooms::NetworkedView* v = viewOf(o);
  return v ? v->ownerActor() : 0;
}
std::string MobileCarController::ownerNickname(const GameObject& o) const {
  const net::rooms::NetworkedView* v = viewOf(o);
  return v ? v->ownerNickname() : std::string();
}
std::string MobileCarController::localNickname() const { return rooms_ ? rooms_->nickname() : myname; }

void MobileCarController::tellWinnerTo(GameObject& rider) {
  if (net::rooms::NetworkedView* v = viewOf(rider)) v->rpc(kingnames::kerrotulos, {net::rooms::Value(myname)});
}

}  // namespace mopo

// The end of a run: the finish, the crash and the daily result; the result panel with the hand-off of
// mode records to the leaderboard client; banking coins and odometer; the online restart.
//
// The result objects are found when a run ends: that happens once per run, never per step.
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/fx/Animation.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Numbering.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/NumberFormat.h"
#include "game/ride/TrackPieces.h"
#include "game/ride/sound1.h"

namespace mopo {

namespace {

constexpr BodyConstraints2D kFrozen{true, true, true};
constexpr int kLastAdvancingTrack = 189;
constexpr float kModeLabelFontSize = 10.f;
constexpr Vec3 kShown{0, 0, 0};

const Name kResultPanel("voittopanel");
const Name kResultBack("voittobackimage");
const Name kMedalImage("victoryimage");
const Name kResultText("victorytext");
const Name kNextButtonText("nextlevelbuttontext");
const Name kTrackManager("trackmanager");
const Name kLeaderboardClient("tulos");
const Name kStart("alkupaikka");
const Name kUnfreeze("poistasulut");
const Name kStomp("soitastomppii");

const Name kDailyNewRecord("gotoleadernowsaveta2");
const Name kDailyNoRecord("gotoleadernowsaveta2b");
const Name kChaseNewRecord("gotoleadernowsaveta2c");
const Name kChaseNoRecord("gotoleadernowsaveta2bc");
const Name kDeliveryNewRecord("gotoleadernowsaveta2cc");
const Name kDeliveryNoRecord("gotoleadernowsaveta2bcc");


template <class T>
T* componentOf(GameObject* o) {
  return o ? o->getComponent<T>() : nullptr;
}

void setText(GameObject* o, const std::string& text) {
  if (auto* label = componentOf<ui::Text>(o)) label->setText(text);
}

void playAnimation(GameObject* o) {
  if (auto* anim = componentOf<Animation>(o)) anim->play();
}

}  // namespace

struct MobileCarController::ResultObjects {
  GameObject* panel = nullptr;
  GameObject* back = nullptr;
  GameObject* medal = nullptr;
  GameObject* text = nullptr;
  GameObject* nextText = nullptr;
};

MobileCarController::ResultObjects MobileCarController::resultObjects() {
  Scene& s = scene();
  ResultObjects r{s.find(kResultPanel), s.find(kResultBack), s.find(kMedalImage), s.find(kResultText),
                  s.find(kNextButtonText)};
  if (!r.panel || !r.back || !r.medal || !r.text || !r.nextText)
    log::warning("the riding scene lacks part of the result panel (voittopanel, voittobackimage, victoryimage, "
                 "victorytext, nextlevelbuttontext)");
  return r;
}

void MobileCarController::freeze() {
  if (_rig) _rig->setConstraints(kFrozen);
}

// The overall and the bike record, each with its own new-record label; also the wheelie end's records.
void MobileCarController::recordsOfWheelieInProgress() {
  if (mytime > record) {
    record = mytime;
    if (profile_) profile_->setFloat(keys::bestRecord, mytime);
    showLabel("coinlappunewrecord");
  }
  if (mytime > recordbike) {
    recordbike = mytime;
    if (profile_) profile_->setFloat(recordBikeKey_, recordbike);
    showLabel("coinlappunewrecord");
  }
}

void MobileCarController::finishRun() {
  // 1-3. The run is over: records, no more input, the bike held where it stopped.
  elossa = 0;
  recordsOfWheelieInProgress();
  _input.x = 0;
  freeze();
  ResultObjects r = resultObjects();
  playAnimation(r.back);

  const float sum = total();
  if (sum > static_cast<float>(target1)) {
    // 4. Passed.
    gameObject().send(kStomp);
    playAnimation(r.medal);
    setText(r.text, "Level " + std::to_string(maa + 1) + " Complete\nTotal Wheelie: " + formatWhole(sum));
    if (profile_) {
      if (maa <= kLastAdvancingTrack) {
        profile_->setInt(keys::maa, maa + 1);
      } else {
        profile_->setInt(keys::maa, kChaseTrack);
        profile_->setInt(keys::unlocked(kChaseTrack), 1);
      }
    }
    awardStars(sum, r);
    if (profile_) profile_->setInt(keys::unlocked(maa + 1), 1);
  } else {
    // 5. Failed.
    setText(r.nextText, "Retry");
    setText(r.text, "Level Failed\n\nWheelie: " + formatWhole(sum) + "/" + std::to_string(target1));
  }
  // 6-7.
  if (r.panel) r.panel->setLocalPosition(kShown);
  tallennarahat();
}

void MobileCarController::awardStars(float sum, const ResultObjects& r) {
  const MedalPictures* pictures = componentOf<MedalPictures>(scene().find(kTrackManager));
  auto* medal = componentOf<ui::Image>(r.medal);
  const std::string starsKey = keys::levelStars(maa);
  if (sum >= static_cast<float>(target3)) {
    if (profile_) profile_->setInt(starsKey, 3);
    if (medal && pictures) medal->setPicture(pictures->medalPicture(3));
    // The second currency pays only for the first gold, while the next track is still locked.
    if (profile_ && profile_->getInt(keys::unlocked(maa + 1)) == 0) {
      profile_->setInt(keys::coins2, profile_->getInt(keys::coins2) + 1);
      if (r.back) {
        for (int i : {2, 3})
          if (GameObject* c = r.back->child(i)) c->setActive(true);
      }
    }
  } else {
    const int stars = sum >= static_cast<float>(target2) ? 2 : 1;
    if (profile_) profile_->setInt(starsKey, stars);
    if (medal && pictures) medal->setPicture(pictures->medalPicture(stars));
  }
}

void MobileCarController::crashRun() {
  // 1-2.
  elossa = 0;
  eturengasoliylhaal = 0;
  recordsOfWheelieInProgress();
  // 3-4.
  ResultObjects r = resultObjects();
  setText(r.text, "Crashed\n\nWheelie: " + formatWhole(total()));
  _input.x = 0;
  setText(r.nextText, "Retry");
  playAnimation(r.back);
  if (r.panel) r.panel->setLocalPosition(kShown);
  freeze();
  // 5-6.
  modeRecordOnCrash(r.back);
  tallennarahat();
}

void MobileCarController::modeRecordOnCrash(GameObject* back) {
  const float sum = total();
  if (maa == kDeliveryTrack) {
    if (sum > mypacketrecord) {
      mypacketrecord = sum;
      if (profile_) profile_->setFloat(keys::mypacketrecord, mypacketrecord);
      leaderboardiinjututBc();
    } else {
      leaderboardiinjutut2Bc();
    }
    showModeRecordLabel(back, "My packet record: " + formatWhole(mypacketrecord));
  } else if (maa == kChaseTrack) {
    if (sum > mychaserecord) {
      mychaserecord = sum;
      if (profile_) profile_->setFloat(keys::mychaserecord, mychaserecord);
      leaderboardiinjututB();
    } else {
      leaderboardiinjutut2B();
    }
    showModeRecordLabel(back, "My chase record: " + formatWhole(mychaserecord));
  }
}

void MobileCarController::dailyResult() {
  // elossa is neither tested nor changed: the daily result can repeat within a scene.
  if (mytime > mydailyrecord) {
    mydailyrecord = mytime;
    if (profile_) profile_->setFloat(keys::dailyrecord, mytime);
    leaderboardiinjutut();
  } else {
    leaderboardiinjutut2();
  }
  tallennarahat();
  showModeRecordLabel(scene().find(kResultBack), "My daily record: " + formatWhole(mydailyrecord));
}

void MobileCarController::showModeRecordLabel(GameObject* back, const std::string& text) {
  GameObject* label = back ? back->child(2) : nullptr;
  if (!label) return log::warning("the result panel has no mode-record label (child 2 of voittobackimage)");
  label->setActive(true);
  if (auto* t = label->getComponent<ui::Text>()) {
    t->fontSize = kModeLabelFontSize;
    t->setText(text);
  }
}

// ---- result panel and leaderboard hand-off --------------------------------------------------------

void MobileCarController::showResultPanel() {
  _input.x = 0;
  freeze();
  ResultObjects r = resultObjects();
  setText(r.nextText, "Retry");
  playAnimation(r.back);
  if (r.panel) r.panel->setLocalPosition(kShown);
}

void MobileCarController::handToLeaderboard(Name clientOperation) {
  showResultPanel();
  GameObject* client = scene().find(kLeaderboardClient);
  if (!client) return log::warning("no leaderboard client \"tulos\" in this scene: the mode record stays local");
  client->send(clientOperation);
}

void MobileCarController::leaderboardiinjutut() { handToLeaderboard(kDailyNewRecord); }
void MobileCarController::leaderboardiinjutut2() { handToLeaderboard(kDailyNoRecord); }
void MobileCarController::leaderboardiinjututB() { handToLeaderboard(kChaseNewRecord); }
void MobileCarController::leaderboardiinjutut2B() { handToLeaderboard(kChaseNoRecord); }
void MobileCarController::leaderboardiinjututBc() { handToLeaderboard(kDeliveryNewRecord); }
void MobileCarController::leaderboardiinjutut2Bc() { handToLeaderboard(kDeliveryNoRecord); }

// ---- banking --------------------------------------------------------------------------------------

void MobileCarController::tallennarahat() {
  // Every unit of wheelie total is worth 3 coins; halves go to the even neighbour.
  const float balance = (mytimescore * 3 + static_cast<float>(coins)) + mytime * 3;
  if (profile_) profile_->setInt(keys::coins, static_cast<int>(roundHalfEven(balance)));
  mytimescore = 0;
  mytime = 0;
  if (profile_) {
    coins = profile_->getInt(keys::coins);
    profile_->setFloat(keys::odometer(moponumero), odometer);
  }
}

// ---- online restart and the stomp -----------------------------------------------------------------

void MobileCarController::restarttia() {
  if (GameObject* start = scene().find(kStart)) {
    gameObject().setPosition(start->position());
    gameObject().setLocalEulerAngles({0, 0, 0});
  }
  if (takatausta1) takatausta1->setLocalPosition(takataustapaikka1);
  if (takatausta2) takatausta2->setLocalPosition(takataustapaikka2);
  if (etutausta1) etutausta1->setLocalPosition(etutaustapaikka1);
  if (etutausta2) etutausta2->setLocalPosition(etutaustapaikka2);
  gameObject().send(kUnfreeze);
  elossa = 1;
  _isFliped = false;
}

Routine MobileCarController::poistasulut() {
  co_await wait(1.f);
  if (_rig) _rig->setConstraints({});
  elossa = 1;
}

Routine MobileCarController::soitastomppii() {
  co_await wait(2.5f);
  if (sound_) sound_->soitastomp();
}

}  // namespace mopo

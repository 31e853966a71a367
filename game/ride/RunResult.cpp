/*
 * Turns the state of a run at its end into one RunResult and acts on it. The finish, crash and
 * daily functions copy the tally's figures, settle records, then bank the coins; they also change
 * the tally, raising its records and clearing its wheelie figures, so the order inside them
 * matters. The result then goes to three takers that only read it: RunBanking writes it to the
 * profile, ResultPanel shows it, and LeaderboardHandOff tells the back-end client which mode board
 * it belongs to.
 */
#include "game/ride/RunResult.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/fx/Animation.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Numbering.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/NumberFormat.h"
#include "game/ride/RideNames.h"
#include "game/ride/TrackPieces.h"

namespace mopo {

namespace {

constexpr float kModeLabelFontSize = 10.f;
// The panel and the record labels are brought into view by moving them to their parent's origin,
// not by activating them.
constexpr Vec3 kShown{0, 0, 0};

const Name kResultPanel(ridenames::voittopanel);
const Name kResultBack(ridenames::voittobackimage);
const Name kMedalImage(ridenames::victoryimage);
const Name kResultText(ridenames::victorytext);
const Name kResultTitle(ridenames::resulttitle);
const Name kResultPaid(ridenames::resultpaid);
const Name kNextButtonText(ridenames::nextlevelbuttontext);
const Name kTrackManager(ridenames::trackmanager);
const Name kLeaderboardClient(ridenames::tulos);
const char* const kNewRecordLabel = ridenames::newRecordLabel;

// Passes null through, so the result of a scene lookup can go straight in and a missing object or
// component is simply skipped.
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

// No step verifies the result objects; a scene without them gets one warning per result.
void warnIfIncomplete(Scene& s) {
  // The title and paid labels are not among these names; when they are absent, setText skips them
  // without a warning.
  for (Name n : {kResultPanel, kResultBack, kMedalImage, kResultText, kNextButtonText}) {
    if (!s.find(n)) {
      log::warning("the riding scene lacks part of the result panel (voittopanel, voittobackimage, victoryimage, "
                   "victorytext, nextlevelbuttontext)");
      return;
    }
  }
}

}  // namespace

// ---- producing the result -------------------------------------------------------------------------

namespace {

RunResult resultOf(RunEnding ending, const RunTally& t) {
  RunResult r;
  r.ending = ending;
  r.maa = t.maa;
  r.moponumero = t.moponumero;
  r.total = t.total();
  r.target1 = t.target1;
  return r;
}

// A total strictly above the stored mode record replaces it.
void modeRecordInto(RunResult& r, float total, float& best, ModeBoard better, ModeBoard otherwise) {
  if (total > best) {
    best = total;
    r.board = better;
  } else {
    r.board = otherwise;
  }
  // Read after the update, so it is the standing best either way: with a best of 120, a total of
  // 135 gives 135, while 100 or 120 gives 120.
  r.modeRecord = best;
}

}  // namespace

// Compares the wheelie in progress, not the run's total, and must run before bankInto clears it.
// The two records are independent: with an overall record of 40 and a bike record of 30, a wheelie
// of 35 sets only the bike's.
void recordsInto(RunTally& t, RunResult& r) {
  if (t.mytime > t.record) {
    t.record = t.mytime;
    r.newRecord = true;
  }
  if (t.mytime > t.recordbike) {
    t.recordbike = t.mytime;
    r.newBikeRecord = true;
  }
  r.record = t.record;
  r.recordbike = t.recordbike;
}

// Halves go to the even neighbour.
void bankInto(RunTally& t, RunResult& r) {
  // Wheelie units count three coins each, including the wheelie still in progress. With 100 coins,
  // a mytimescore of 12.5 and no open wheelie this is 137.5, which rounds to 138 and pays 38; with
  // 99 coins it is 136.5, which rounds to 136 and pays 37.
  const float balance = (t.mytimescore * 3 + static_cast<float>(t.coins)) + t.mytime * 3;
  r.moponumero = t.moponumero;
  r.coins = static_cast<int>(roundHalfEven(balance));
  r.paid = r.coins - t.coins;
  r.odometer = t.odometer;
  // Cleared once the balance is formed, so banking the same tally again does not pay this wheelie
  // twice.
  t.mytimescore = 0;
  t.mytime = 0;
  // Without keepsBalance the new balance exists only in the result, which is where RunBanking
  // reads it.
  if (t.keepsBalance) t.coins = r.coins;
}

RunResult finishResult(RunTally& t, bool nextTrackLocked) {
  RunResult r = resultOf(RunEnding::Finish, t);
  recordsInto(t, r);
  scoreFinish(r, t.target2, t.target3, nextTrackLocked);
  bankInto(t, r);
  return r;
}

RunResult crashResult(RunTally& t) {
  RunResult r = resultOf(RunEnding::Crash, t);
  recordsInto(t, r);
  // Uses the total copied at the top of the function. On a track that is neither the delivery nor
  // the chase, no mode record is touched.
  if (t.maa == kDeliveryTrack) modeRecordInto(r, r.total, t.mypacketrecord, ModeBoard::DeliveryNew, ModeBoard::DeliveryOld);
  if (t.maa == kChaseTrack) modeRecordInto(r, r.total, t.mychaserecord, ModeBoard::ChaseNew, ModeBoard::ChaseOld);
  bankInto(t, r);
  return r;
}

RunResult dailyWheelieResult(RunTally& t) {
  RunResult r = resultOf(RunEnding::DailyWheelie, t);
  // The daily record is the wheelie in progress, not the run's total.
  modeRecordInto(r, t.mytime, t.mydailyrecord, ModeBoard::DailyNew, ModeBoard::DailyOld);
  // Has to follow the record check, because it sets mytime to zero. This ending skips recordsInto,
  // so it sets no overall or bike record.
  bankInto(t, r);
  return r;
}

// ---- the finish's score -------------------------------------------------------------------------

void scoreFinish(RunResult& r, int target2, int target3, bool nextTrackLocked) {
  constexpr int kLastAdvancingTrack = 189;
  r.passed = r.total > static_cast<float>(r.target1);
  if (!r.passed) return;
  // Track 189 leads to 190; from 190 on, the chase comes next.
  r.nextMaa = r.maa <= kLastAdvancingTrack ? r.maa + 1 : kChaseTrack;
  // These limits are met by equality, unlike target1. With targets 50, 80 and 120, a total of 50
  // fails, 50.5 earns one star, 80 two and 120 three.
  r.stars = r.total >= static_cast<float>(target3) ? 3 : r.total >= static_cast<float>(target2) ? 2 : 1;
  // The advance opens the chase before the stars look at the next track, so finishing track 998 never
  // pays the second currency.
  const bool advanceOpensIt = r.nextMaa == kChaseTrack && r.maa + 1 == kChaseTrack;
  r.firstGold = r.stars == 3 && nextTrackLocked && !advanceOpensIt;
}

// ---- banking --------------------------------------------------------------------------------------

void RunBanking::take(const RunResult& r) const {
  if (!profile_) return;
  ProfileStore& p = *profile_;
  if (r.newRecord) p.setFloat(keys::bestRecord, r.record);
  if (r.newBikeRecord) p.setFloat(keys::record(r.moponumero), r.recordbike);

  // scoreFinish returns early on a failed finish without working out the next track or the stars,
  // so they are saved only after a pass.
  if (r.ending == RunEnding::Finish && r.passed) {
    p.setInt(keys::maa, r.nextMaa);
    if (r.nextMaa == kChaseTrack) p.setInt(keys::unlocked(kChaseTrack), 1);
    p.setInt(keys::levelStars(r.maa), r.stars);
    // The other writes store finished values, but this one adds to what is stored, so taking the
    // same result twice would pay twice.
    if (r.firstGold) p.setInt(keys::coins2, p.getInt(keys::coins2) + 1);
    // Opened by any pass, whatever the medal, and even when the player is sent to the chase:
    // passing track 190 opens both the chase and 191.
    p.setInt(keys::unlocked(r.maa + 1), 1);
  }

  switch (r.board) {
    case ModeBoard::DailyNew: p.setFloat(keys::dailyrecord, r.modeRecord); break;
    case ModeBoard::ChaseNew: p.setFloat(keys::mychaserecord, r.modeRecord); break;
    case ModeBoard::DeliveryNew: p.setFloat(keys::mypacketrecord, r.modeRecord); break;
    default: break;
  }

  // Every unit of wheelie total is worth 3 coins; the balance was rounded when the run ended.
  p.setInt(keys::coins, r.coins);
  p.setFloat(keys::odometer(r.moponumero), r.odometer);
}

// ---- result panel ---------------------------------------------------------------------------------

void ResultPanel::take(const RunResult& r) const {
  setText(scene_.find(kResultTitle), resultTitle(r));
  setText(scene_.find(kResultPaid), resultPaidText(r));
  // A run that beats both the overall and the bike record puts up two labels, at the same place.
  for (bool beaten : {r.newRecord, r.newBikeRecord}) {
    if (!beaten) continue;
    if (GameObject* label = scene_.instantiate(kNewRecordLabel, {}, {}, canvas_)) label->setLocalPosition(kShown);
  }
  switch (r.ending) {
    case RunEnding::Finish:
      showFinish(r);
      break;
    case RunEnding::Crash:
      setText(scene_.find(kResultText), "Crashed\n\nWheelie: " + formatWhole(r.total));
      showForRetry();
      break;
    // Sets no result text of its own; dailyWheelieResult always picks a board, so showModeRecord
    // below supplies the figure.
    case RunEnding::DailyWheelie:
      showForRetry();
      break;
  }
  if (r.board != ModeBoard::None) showModeRecord(r);
}

void ResultPanel::showForRetry() const {
  warnIfIncomplete(scene_);
  setText(scene_.find(kNextButtonText), "Retry");
  playAnimation(scene_.find(kResultBack));
  if (GameObject* panel = scene_.find(kResultPanel)) panel->setLocalPosition(kShown);
}

void ResultPanel::showFinish(const RunResult& r) const {
  GameObject* back = scene_.find(kResultBack);
  GameObject* medal = scene_.find(kMedalImage);
  GameObject* text = scene_.find(kResultText);
  GameObject* panel = scene_.find(kResultPanel);
  warnIfIncomplete(scene_);
  playAnimation(back);
  if (r.passed) {
    bike_.send(&MobileCarController::soitastomppii);
    playAnimation(medal);
    // Tracks count from zero but are shown from one, so track 0 reads "Level 1".
    setText(text, "Level " + std::to_string(r.maa + 1) + " Complete\nTotal Wheelie: " + formatWhole(r.total));
    const auto* pictures = componentOf<MedalPictures>(scene_.find(kTrackManager));
    // Needs both the image on the medal object and the picture set on the track manager; without
    // either, the medal keeps the picture it had.
    if (auto* image = componentOf<ui::Image>(medal); image && pictures) image->setPicture(pictures->medalPicture(r.stars));
    if (r.firstGold && back) {
      for (int i : {2, 3})
        if (GameObject* c = back->child(i)) c->setActive(true);
    }
  } else {
    setText(scene_.find(kNextButtonText), "Retry");
    setText(text, "Level Failed\n\nWheelie: " + formatWhole(r.total) + "/" + std::to_string(r.target1));
  }
  if (panel) panel->setLocalPosition(kShown);
}

void ResultPanel::showModeRecord(const RunResult& r) const {
  GameObject* back = scene_.find(kResultBack);
  // The child is found by position, so reordering the children of the panel's back would put this
  // text on another object. showFinish turns on the same child for a first gold.
  GameObject* label = back ? back->child(2) : nullptr;
  if (!label) return log::warning("the result panel has no mode-record label (child 2 of voittobackimage)");
  label->setActive(true);
  if (auto* t = label->getComponent<ui::Text>()) {
    t->fontSize = kModeLabelFontSize;
    t->setText(modeRecordText(r));
  }
}

std::string resultTitle(const RunResult& r) {
  // A beaten record's label pops out of the title's place, over the same words.
  if (r.newRecord || r.newBikeRecord) return "NEW RECORD!";
  if (r.ending == RunEnding::Finish) {
    if (!r.passed) return "NOT QUITE!";
    static const char* const medals[] = {"BRONZE MEDAL!", "SILVER MEDAL!", "GOLD MEDAL!"};
    // Two stars pick index 1, silver. The clamp keeps the index inside the table for any star
    // count.
    return medals[std::clamp(r.stars, 1, 3) - 1];
  }
  // Chosen by track, not by ending, so a crash on the daily track also reads "DAILY RUN".
  switch (r.maa) {
    case kDailyTrack: return "DAILY RUN";
    case kChaseTrack: return "CHASE OVER";
    case kDeliveryTrack: return "DELIVERY OVER";
    default: return "WIPED OUT!";
  }
}

std::string resultPaidText(const RunResult& r) {
  // A negative payment shows as "+0 COINS", and exactly one coin takes the singular.
  std::string text = "+" + std::to_string(std::max(r.paid, 0)) + (r.paid == 1 ? " COIN" : " COINS");
  if (r.firstGold) text += "   +1 GEM";
  return text;
}

std::string modeRecordText(const RunResult& r) {
  // New and old boards share their wording because modeRecord already holds the standing best.
  switch (r.board) {
    case ModeBoard::DailyNew:
    case ModeBoard::DailyOld: return "My daily record: " + formatWhole(r.modeRecord);
    case ModeBoard::ChaseNew:
    case ModeBoard::ChaseOld: return "My chase record: " + formatWhole(r.modeRecord);
    case ModeBoard::DeliveryNew:
    case ModeBoard::DeliveryOld: return "My packet record: " + formatWhole(r.modeRecord);
    case ModeBoard::None: break;
  }
  return {};
}

// ---- leaderboard hand-off -------------------------------------------------------------------------

void LeaderboardHandOff::take(const RunResult& r) const {
  // Sent for beaten and unbeaten records alike; the board value tells the client which it was.
  if (r.board != ModeBoard::None) send(r.board);
}

void LeaderboardHandOff::send(ModeBoard board) const {
  // Indexed by the numeric value of ModeBoard, so the order here must match the enum's, with the
  // blank first entry holding the place of None.
  static const Name kOps[] = {Name(),
                              Name(ridenames::dailyNewRecord),    Name(ridenames::dailyNoRecord),
                              Name(ridenames::chaseNewRecord),    Name(ridenames::chaseNoRecord),
                              Name(ridenames::deliveryNewRecord), Name(ridenames::deliveryNoRecord)};
  if (board == ModeBoard::None) return;
  GameObject* client = scene_.find(kLeaderboardClient);
  if (!client) return log::warning("no leaderboard client \"tulos\" in this scene: the mode record stays local");
  client->send(kOps[static_cast<int>(board)]);
}

}  // namespace mopo

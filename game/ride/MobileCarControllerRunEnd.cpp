// The end of a run: the finish, the crash and the daily result each produce a RunResult and change the
// bike's own state at once (the run is over, the bike stops, records and the banked balance); the late
// frame step hands the result to its consumers (RunResult.h). Also banking on request, the result panel
// with the hand-off of mode records, the online restart and the stomp.
#include <string>

#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/Numbering.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/RideNames.h"
#include "game/ride/RunResult.h"
#include "game/ride/sound1.h"

namespace mopo {

namespace {

constexpr BodyConstraints2D kFrozen{true, true, true};

const Name kStart(ridenames::alkupaikka);
const char* const kNewRecordLabel = ridenames::newRecordLabel;

}  // namespace

// ---- producing the result -------------------------------------------------------------------------

RunTally MobileCarController::tally() {
  return RunTally{.maa = maa,
                  .moponumero = moponumero,
                  .target1 = target1,
                  .target2 = target2,
                  .target3 = target3,
                  .odometer = odometer,
                  .keepsBalance = profile_ != nullptr,
                  .mytime = mytime,
                  .mytimescore = mytimescore,
                  .coins = coins,
                  .record = record,
                  .recordbike = recordbike,
                  .mydailyrecord = mydailyrecord,
                  .mychaserecord = mychaserecord,
                  .mypacketrecord = mypacketrecord};
}

void MobileCarController::stopBike() {
  _input.x = 0;
  if (_rig) _rig->setConstraints(kFrozen);
}

// The overall and the bike record, each with its own new-record label. At the end of a wheelie they are
// written at once; at the end of a run they go with the result.
void MobileCarController::recordsOfWheelieInProgress() {
  RunResult r;
  RunTally t = tally();
  recordsInto(t, r);
  if (profile_) {
    if (r.newRecord) profile_->setFloat(keys::bestRecord, r.record);
    if (r.newBikeRecord) profile_->setFloat(recordBikeKey_, r.recordbike);
  }
  if (r.newRecord) showLabel(kNewRecordLabel);
  if (r.newBikeRecord) showLabel(kNewRecordLabel);
}

void MobileCarController::finishRun() {
  elossa = 0;
  const bool nextTrackLocked = profile_ && profile_->getInt(keys::unlocked(maa + 1)) == 0;
  RunTally t = tally();
  pendingResults_.push_back(finishResult(t, nextTrackLocked));
  stopBike();
}

void MobileCarController::crashRun() {
  elossa = 0;
  eturengasoliylhaal = 0;
  RunTally t = tally();
  pendingResults_.push_back(crashResult(t));
  stopBike();
}

void MobileCarController::dailyResult() {
  // elossa is neither tested nor changed: the daily result can repeat within a scene.
  RunTally t = tally();
  pendingResults_.push_back(dailyWheelieResult(t));
  stopBike();
}

// ---- handing the result on ------------------------------------------------------------------------

void MobileCarController::lateUpdate() {
  if (pendingResults_.empty()) return;
  std::vector<RunResult> results;
  results.swap(pendingResults_);
  for (const RunResult& r : results) {
    RunBanking(profile_).take(r);
    ResultPanel(scene(), gameObject(), canvas_.get()).take(r);
    LeaderboardHandOff(scene()).take(r);
    lastResult_ = r;
  }
}

// ---- result panel and leaderboard hand-off, by name -----------------------------------------------

void MobileCarController::showResultAndHandOff(ModeBoard board) {
  stopBike();
  ResultPanel(scene(), gameObject(), canvas_.get()).showForRetry();
  LeaderboardHandOff(scene()).send(board);
}

void MobileCarController::leaderboardiinjutut() { showResultAndHandOff(ModeBoard::DailyNew); }
void MobileCarController::leaderboardiinjutut2() { showResultAndHandOff(ModeBoard::DailyOld); }
void MobileCarController::leaderboardiinjututB() { showResultAndHandOff(ModeBoard::ChaseNew); }
void MobileCarController::leaderboardiinjutut2B() { showResultAndHandOff(ModeBoard::ChaseOld); }
void MobileCarController::leaderboardiinjututBc() { showResultAndHandOff(ModeBoard::DeliveryNew); }
void MobileCarController::leaderboardiinjutut2Bc() { showResultAndHandOff(ModeBoard::DeliveryOld); }

// ---- banking on request ---------------------------------------------------------------------------

void MobileCarController::tallennarahat() {
  RunResult r;
  RunTally t = tally();
  bankInto(t, r);
  RunBanking(profile_).take(r);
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
  gameObject().send(&MobileCarController::poistasulut);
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

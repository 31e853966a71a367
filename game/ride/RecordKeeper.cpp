/*
 * Notes the stored records when the scene starts and, once the run has ended, compares the bike's
 * records with them to choose the boards its replay is kept for. Each late frame step looks for
 * the tape and the bike until both are found, then waits for the recorder's end and the bike's
 * result. A run is judged once, and a playback or an unfaithful recording is dropped.
 */
#include "game/ride/RecordKeeper.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "game/online/tulosoma.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/RideNames.h"
#include "game/ride/RunTape.h"

namespace mopo {
namespace {

// Bike numbers 0 to 13 go to boards "1" to "14"; board "0" takes the overall record.
constexpr int kBikeBoards = 14;

// Null for a board that is not a new mode record, so recordsSet adds no mode entry for it.
const char* modeStatistic(ModeBoard board) {
  switch (board) {
    case ModeBoard::DailyNew: return "dailywheelie";
    case ModeBoard::ChaseNew: return "chase";
    case ModeBoard::DeliveryNew: return "packet";
    default: return nullptr;
  }
}

}  // namespace

const TypeInfo& RecordKeeper::staticType() {
  static const TypeInfo t = TypeBuilder<RecordKeeper>("RecordKeeper").build();
  return t;
}

void RecordKeeper::start() {
  tapes_ = engine().services().get<RecordTapes>();
  auto* profile = engine().services().get<ProfileStore>();
  if (!tapes_ || !profile) return;
  // Must be read before the run banks its own records, or the comparison in recordsSet would find
  // nothing beaten.
  record_ = profile->getFloat(keys::bestRecord);
  bikeRecord_ = profile->getFloat(keys::record(profile->getInt(keys::mopo)));
}

void RecordKeeper::lateUpdate() {
  if (done_ || !tapes_) return;
  if (!tape_) {
    GameObject* o = scene().find(Name(ridenames::runtape));
    tape_ = o ? o->getComponent<RunTape>() : nullptr;
  }
  if (!bike_) {
    GameObject* o = scene().find(Name(ridenames::mopo));
    bike_ = o ? o->getComponent<MobileCarController>() : nullptr;
  }
  if (!tape_ || !bike_ || !tape_->recorder() || !tape_->recorder()->ended() || !bike_->lastRunResult()) return;
  // Set before the checks below, so a rejected run is not judged again on the next frame.
  done_ = true;
  if (tape_->playingBack() || !tape_->recorder()->faithful()) return;
  const RecordTapes::SetRecords set = recordsSet(*bike_->lastRunResult());
  if (!set.empty()) tapes_->keepRun(tape_->recorder()->replay(), set);
}

RecordTapes::SetRecords RecordKeeper::recordsSet(const RunResult& r) const {
  RecordTapes::SetRecords set;
  if (bike_->record > record_) set.emplace_back("0", statisticValue(bike_->record));
  if (bike_->recordbike > bikeRecord_ && bike_->moponumero >= 0 && bike_->moponumero < kBikeBoards)
    set.emplace_back(std::to_string(bike_->moponumero + 1), statisticValue(bike_->recordbike));
  if (const char* mode = modeStatistic(r.board)) set.emplace_back(mode, statisticValue(r.modeRecord));
  return set;
}

}  // namespace mopo

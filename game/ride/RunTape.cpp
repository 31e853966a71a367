/*
 * Turns a ride into a Replay and back. In attach the tape picks live or recorded pedals, wraps
 * them in a recorder and makes that the bike's pedal source. From then on each frame asks for a
 * pedal, then reports its length, until the bike has a result. The tape's late update then offers
 * a faithful live run to BestRuns.
 */
#include "game/ride/RunTape.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "game/profile/ProfileKeys.h"
#include "game/ride/BestRuns.h"
#include "game/profile/ProfileStore.h"
#include "game/ride/MobileCarController.h"

namespace mopo {

// ---- recorder -------------------------------------------------------------------------------------

RunRecorder::RunRecorder(MobileCarController& bike, PedalSource& from, Replay header)
    : bike_(bike), from_(from), replay_(std::move(header)), startX_(bike.gameObject().position().x) {
  // The header brings identity only; frames, pedals and outcome must start empty.
  replay_.frames.clear();
  replay_.pedals.clear();
  replay_.outcome = {};
}

// The bike gets the source's exact value while the tape stores it rounded: 0.4 is ridden as 0.4,
// stored as 0, and makes the run unfaithful.
float RunRecorder::pedalForFrame(float live) {
  const float x = from_.pedalForFrame(live);
  if (x != -1.f && x != 0.f && x != 1.f) faithful_ = false;
  pedal_ = static_cast<std::int8_t>(std::lround(std::clamp(x, -1.f, 1.f)));
  return x;
}

// Equal neighbours share one entry: deltas 0.016, 0.016, 0.02 become counts 2 and 1. The pedal
// stored is the one last asked for, so pedalForFrame must come first in a frame.
void RunRecorder::frameDone(float frameDelta) {
  if (ended_) return;
  if (!std::isfinite(frameDelta) || frameDelta < 0 || frameDelta > kMaxReplayFrameDelta) faithful_ = false;
  if (replay_.frames.empty() || replay_.frames.back().delta != frameDelta)
    replay_.frames.push_back({frameDelta, 0});
  ++replay_.frames.back().count;
  if (replay_.pedals.empty() || replay_.pedals.back().pedal != pedal_) replay_.pedals.push_back({pedal_, 0});
  ++replay_.pedals.back().count;
  ++replay_.outcome.frames;
  // Reaching the limit already rules the run out.
  if (replay_.outcome.frames >= kMaxReplayFrames) faithful_ = false;

  // The result is handed on in the bike's late frame step, so it shows here a frame later, in a live
  // run and in its replay alike.
  const std::optional<RunResult>& result = bike_.lastRunResult();
  if (!result) return;
  ended_ = true;
  ReplayOutcome& o = replay_.outcome;
  o.ending = result->ending;
  o.total = result->total;
  o.passed = result->passed;
  o.stars = result->stars;
  o.distance = bike_.gameObject().position().x - startX_;
}

// ---- playback -------------------------------------------------------------------------------------

float ReplayPedals::pedalForFrame(float) {
  // Runs {1, twice} and {0, once} give 1, 1, 0; a run with count zero is skipped.
  while (run_ < runs_.size() && used_ >= runs_[run_].count) {
    ++run_;
    used_ = 0;
  }
  if (run_ >= runs_.size()) return 0.f;
  ++used_;
  return static_cast<float>(runs_[run_].pedal);
}

// ---- the tape -------------------------------------------------------------------------------------

const TypeInfo& RunTape::staticType() {
  static const TypeInfo t = TypeBuilder<RunTape>("RunTape").build();
  return t;
}

void RunTape::lateUpdate() {
  if (offered_ || !recorder_ || !recorder_->ended()) return;
  // Set before the checks, so a rejected run is not looked at again.
  offered_ = true;
  // A replay watched again is not a new run.
  if (playback_ || !recorder_->faithful()) return;
  if (auto* shelf = engine().services().get<BestRuns>()) shelf->offer(recorder_->replay());
}

// Must precede attach, which chooses the source once.
void RunTape::playBack(const Replay& replay) { playback_.emplace(replay.pedals); }

void RunTape::attach(MobileCarController& bike) {
  Replay header;
  header.maa = bike.maa;
  header.mopo = bike.moponumero;
  header.stages = {bike.selectedpart0, bike.selectedpart1, bike.selectedpart2, bike.selectedpart3, bike.selectedpart4};
  if (auto* profile = engine().services().get<ProfileStore>()) header.paivaon = profile->getInt(keys::paivaon);
  header.seed = scene().seed();
  header.startTime = scene().startTime();
  header.startFixedTime = scene().startFixedTime();
  header.fixedDeltaTime = time().fixedDeltaTime;
  PedalSource& from = playback_ ? static_cast<PedalSource&>(*playback_) : live_;
  recorder_.emplace(bike, from, std::move(header));
  // The bike points into this tape's own member, so the tape must outlive that use.
  bike.setPedalSource(&*recorder_);
}

}  // namespace mopo

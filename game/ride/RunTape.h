#pragma once
// The run's tape: records the rider's run as a Replay while it rides, or plays one back instead of the
// pedals. It sits on the riding scene's object "runtape"; the bike hands itself to it at its start
// (single-player riding only), before its first physics step.
//
// RunRecorder and ReplayPedals are the two pedal sources it puts between the bike and its pedals. When
// a recorded run ends, the tape offers it to the game's BestRuns (a service, there with a profile file).
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "game/ride/PedalSource.h"
#include "game/ride/Replay.h"

namespace mopo {

class MobileCarController;

// Passes another source on and writes the run down frame by frame: each frame's scaled length and its
// pedal, and at the run's end the outcome, measured the same way in a live run and in its replay.
class RunRecorder final : public PedalSource {
 public:
  // `header` carries the run's identity (track, bike, stages, daily variant, seed and clock).
  RunRecorder(MobileCarController& bike, PedalSource& from, Replay header);
  float pedalForStep(float live) override { return from_.pedalForStep(live); }
  float pedalForFrame(float live) override;
  void frameDone(float frameDelta) override;

  // The bike's run has ended and the recording with it.
  bool ended() const { return ended_; }
  // False once a frame could not be written down exactly (a time scale or a pedal the format has no
  // room for): such a run is not kept.
  bool faithful() const { return faithful_; }
  const Replay& replay() const { return replay_; }

 private:
  MobileCarController& bike_;
  PedalSource& from_;
  Replay replay_;
  float startX_ = 0;
  std::int8_t pedal_ = 0;
  bool ended_ = false;
  bool faithful_ = true;
};

// The recorded pedal of each frame; after the last, no pedal is held. The steps take what the frame set.
class ReplayPedals final : public PedalSource {
 public:
  explicit ReplayPedals(std::vector<PedalRun> runs) : runs_(std::move(runs)) {}
  float pedalForStep(float live) override { return live; }
  float pedalForFrame(float live) override;

 private:
  std::vector<PedalRun> runs_;
  std::size_t run_ = 0;
  std::uint32_t used_ = 0;  // frames of the current run given out
};

class RunTape : public Component {
  MOPO_COMPONENT(RunTape)
 public:
  // Rides `replay` instead of the pedals; called before the bike starts.
  void playBack(const Replay& replay);
  bool playingBack() const { return playback_.has_value(); }

  // The bike's start: the tape puts its recorder between the bike and its pedals.
  void attach(MobileCarController& bike);
  // The recorder of this scene's run; null before the bike has started.
  const RunRecorder* recorder() const { return recorder_ ? &*recorder_ : nullptr; }

  void lateUpdate() override;

 private:
  bool offered_ = false;
  LivePedals live_;
  std::optional<ReplayPedals> playback_;
  std::optional<RunRecorder> recorder_;
};

}  // namespace mopo

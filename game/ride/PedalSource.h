#pragma once
// Where the pedal input of each physics step comes from. The bike asks its source once at the start of
// every physics step, so this is the one seam where a run's input can be recorded and played back.
//
// The frame step reads the pedal too (the spin damping in the air, the brake letting go of the motors)
// and refreshes the speed the next steps score with, so a run repeats exactly only frame by frame: the
// bike also asks once a frame, before the frame's first step (or its frame step, in a frame with no
// step), and reports each frame's length after its frame step.
#include <cstddef>
#include <utility>
#include <vector>

namespace mopo {

class PedalSource {
 public:
  virtual ~PedalSource() = default;
  // The pedal input x (1 throttle, -1 brake, 0 none) of the coming step; `live` is what the pedals
  // and keys have set.
  virtual float pedalForStep(float live) = 0;
  // The pedal input x of the coming frame, asked once a frame right after the input events; `live`
  // is what they have set.
  virtual float pedalForFrame(float live) { return live; }
  // The frame's scaled length, once the bike's frame step has run.
  virtual void frameDone(float frameDelta) { (void)frameDelta; }
};

// The pedals and keys as they are.
class LivePedals final : public PedalSource {
 public:
  float pedalForStep(float live) override { return live; }
};

// Passes another source on and keeps what it gave, one value per step.
class PedalRecorder final : public PedalSource {
 public:
  explicit PedalRecorder(PedalSource& from) : from_(from) {}
  float pedalForStep(float live) override {
    const float x = from_.pedalForStep(live);
    steps_.push_back(x);
    return x;
  }
  const std::vector<float>& steps() const { return steps_; }

 private:
  PedalSource& from_;
  std::vector<float> steps_;
};

// Plays recorded steps back; after the last one no pedal is held.
class RecordedPedals final : public PedalSource {
 public:
  explicit RecordedPedals(std::vector<float> steps) : steps_(std::move(steps)) {}
  float pedalForStep(float) override { return next_ < steps_.size() ? steps_[next_++] : 0.f; }

 private:
  std::vector<float> steps_;
  std::size_t next_ = 0;
};

}  // namespace mopo

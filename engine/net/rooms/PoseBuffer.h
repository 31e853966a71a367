#pragma once
// Shows a remote object smoothly from the poses its owner streams: samples are kept in a short buffer
// and the object is drawn a little in the past (the delay), between the two samples around that moment;
// when no newer sample has come yet, the last one is carried on with its velocity for a short while,
// then held.
//
//   PoseBuffer buffer;                    // 0.1 s behind, at most 0.25 s ahead of the last sample
//   buffer.push({t, x, y, angle, vx, vy, spin});   // each record as it arrives
//   if (auto pose = buffer.at(now)) place(*pose);  // every frame
//
// Times are seconds on one clock: the sender's stamps when the stream carries them, else arrival
// times. Angles are degrees and are blended the short way round.
#include <cstddef>
#include <deque>
#include <optional>

namespace mopo::net::rooms {

struct PoseSample {
  double time = 0;
  float x = 0, y = 0, angle = 0;     // metres, degrees
  float vx = 0, vy = 0, spin = 0;    // metres and degrees per second
};

class PoseBuffer {
 public:
  explicit PoseBuffer(double delaySeconds = 0.1, double maxExtrapolationSeconds = 0.25, std::size_t capacity = 16)
      : delay_(delaySeconds), maxExtrapolation_(maxExtrapolationSeconds), capacity_(capacity < 2 ? 2 : capacity) {}

  // Keeps the sample unless it is not newer than the newest (streams are unreliable and may reorder).
  void push(const PoseSample& sample);
  // The pose to show at `now`, or nothing before the first sample.
  std::optional<PoseSample> at(double now) const;

  std::size_t size() const { return samples_.size(); }
  void clear() { samples_.clear(); }

 private:
  double delay_;
  double maxExtrapolation_;
  std::size_t capacity_;
  std::deque<PoseSample> samples_;  // oldest first
};

// The angle a fraction t of the way from a to b, the short way round, in [0, 360).
float blendAngle(float a, float b, float t);

}  // namespace mopo::net::rooms

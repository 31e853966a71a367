/*
 * Turns timed pose samples into a pose for a moment slightly in the past. push() keeps the times
 * strictly increasing, and at() relies on that to search and to divide. Before the first sample's
 * time it holds that sample, between two it blends, and past the last it extrapolates.
 */
#include "engine/net/rooms/PoseBuffer.h"

#include <algorithm>
#include <cmath>

namespace mopo::net::rooms {
namespace {

float wrap360(float degrees) {
  const float w = std::fmod(degrees, 360.f);
  return w < 0 ? w + 360.f : w;
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

float blendAngle(float a, float b, float t) {
  // The remainder lies within one turn, so one correction is enough: from 350 to 10 gives -340,
  // then 20, and halfway is 360, wrapped to 0.
  float diff = std::fmod(b - a, 360.f);
  if (diff > 180.f) diff -= 360.f;
  if (diff < -180.f) diff += 360.f;
  return wrap360(a + diff * t);
}

void PoseBuffer::push(const PoseSample& sample) {
  if (!samples_.empty() && sample.time <= samples_.back().time) return;
  samples_.push_back(sample);
  while (samples_.size() > capacity_) samples_.pop_front();
}

std::optional<PoseSample> PoseBuffer::at(double now) const {
  if (samples_.empty()) return std::nullopt;
  const double shown = now - delay_;
  if (shown <= samples_.front().time) return samples_.front();

  const PoseSample& last = samples_.back();
  if (shown >= last.time) {
    // Late: carry the last pose on with its velocity, for a short while only.
    const auto dt = static_cast<float>(std::min(shown - last.time, maxExtrapolation_));
    PoseSample out = last;
    out.time = shown;
    out.x += last.vx * dt;
    out.y += last.vy * dt;
    out.angle = wrap360(last.angle + last.spin * dt);
    return out;
  }

  // The returns above leave shown strictly inside the buffer, so both neighbours exist and their
  // times differ. With samples at 1.0 and 1.1, shown 1.05 gives t = 0.5.
  const auto after = std::upper_bound(samples_.begin(), samples_.end(), shown,
                                      [](double t, const PoseSample& s) { return t < s.time; });
  const PoseSample& b = *after;
  const PoseSample& a = *(after - 1);
  const auto t = static_cast<float>((shown - a.time) / (b.time - a.time));
  PoseSample out;
  out.time = shown;
  out.x = lerp(a.x, b.x, t);
  out.y = lerp(a.y, b.y, t);
  out.angle = blendAngle(a.angle, b.angle, t);
  out.vx = lerp(a.vx, b.vx, t);
  out.vy = lerp(a.vy, b.vy, t);
  out.spin = lerp(a.spin, b.spin, t);
  return out;
}

}  // namespace mopo::net::rooms

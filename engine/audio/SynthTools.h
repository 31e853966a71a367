#pragma once
// Small DSP building blocks shared by the sound effect and music recipes. Everything is
// deterministic: noise comes from a seeded generator, never from the clock.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace mopo::audio::synth {

inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

std::size_t samplesFor(double seconds);
double noteFrequency(int midiNote);

// xorshift32 white noise in [-1, 1).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  float white() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) * (2.0f / 16777216.0f) - 1.0f;
  }
  float uniform(float lo, float hi) { return lo + (white() * 0.5f + 0.5f) * (hi - lo); }

 private:
  std::uint32_t state_;
};

// exp(-t / tau) advanced one sample per call, so envelopes cost a multiply instead of an exp.
class Decay {
 public:
  explicit Decay(double tauSeconds)
      : factor_(static_cast<float>(std::exp(-1.0 / (tauSeconds * kSampleRate)))) {}
  float next() {
    const float v = value_;
    value_ *= factor_;
    return v;
  }

 private:
  float value_ = 1.0f;
  float factor_;
};

// RBJ biquad in transposed direct form II; coefficients can change while state is kept, so sweeps work.
class Biquad {
 public:
  void setLowpass(double freq, double q, double sampleRate = kSampleRate);
  void setHighpass(double freq, double q, double sampleRate = kSampleRate);
  void setBandpass(double freq, double q, double sampleRate = kSampleRate);  // 0 dB at the centre
  float process(float x) {
    const float y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
  }

 private:
  void set(double b0, double b1, double b2, double a0, double a1, double a2);
  float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  float z1_ = 0, z2_ = 0;
};

// Wraps a phase into [0, 1). Truncation instead of std::floor, which is a library call on
// baseline x86-64 and showed up in profiles.
inline double wrapPhase(double phase) {
  double x = phase - static_cast<double>(static_cast<long long>(phase));
  return x < 0.0 ? x + 1.0 : x;
}

// Sine approximation over one cycle, for a phase already in [0, 1); error under 0.1 %, plenty
// for tones and LFOs.
inline float fastSinUnit(float phase) {
  const float x = phase < 0.5f ? phase : phase - 1.0f;  // [-0.5, 0.5)
  const float y = 8.0f * x - 16.0f * x * std::fabs(x);
  return 0.225f * (y * std::fabs(y) - y) + y;
}

// The same for any phase, in cycles.
inline float fastSin(float phase) {
  float x = phase - static_cast<float>(static_cast<int>(phase));
  if (x < 0.0f) x += 1.0f;
  return fastSinUnit(x);
}

// Band-limited oscillators (polyBLEP). phase in [0, 1), dt = frequency / sample rate.
inline float polyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

// Zero-mean pulse of the given duty.
inline float pulseWave(float phase, float duty, float dt) {
  float v = phase < duty ? 1.0f : -1.0f;
  v += polyBlep(phase, dt);
  const float falling = phase >= duty ? phase - duty : phase - duty + 1.0f;
  v -= polyBlep(falling, dt);
  return v - (2.0f * duty - 1.0f);
}

inline float sawWave(float phase, float dt) {
  return 2.0f * phase - 1.0f - polyBlep(phase, dt);
}

inline float triangleWave(float phase) {
  return 4.0f * std::fabs(phase - 0.5f) - 1.0f;
}

// One cycle of a tone built from harmonic amplitudes; read with linear interpolation.
class Wavetable {
 public:
  explicit Wavetable(const std::vector<float>& harmonicAmplitudes, std::size_t size = 2048);
  float at(double phase) const {
    const double pos = wrapPhase(phase) * static_cast<double>(table_.size() - 1);
    const auto index = static_cast<std::size_t>(pos);
    const float frac = static_cast<float>(pos - static_cast<double>(index));
    return table_[index] + (table_[index + 1] - table_[index]) * frac;
  }

 private:
  std::vector<float> table_;
};

// Keeps the waveform's shape but scales it so its largest absolute value is `peak`.
void normalizePeak(std::vector<float>& buffer, float peak);
// Short linear ramps at the edges so one-shot sounds start and end without a click.
void fadeEdges(std::vector<float>& buffer, double fadeInSeconds, double fadeOutSeconds);
// Adds `source` into `target` starting at `offset`, wrapping past the end (for loops).
void mixWrapped(std::vector<float>& target, const std::vector<float>& source, std::size_t offset, float gain);

// Runs a stateful per-sample process over a loop, first warming it up on the loop's tail: the
// state entering the first sample then matches the state leaving the last one, so the seam stays
// seamless. The warm-up must be long compared with the filters' ring time.
template <class Step>
void processCircular(std::vector<float>& buffer, Step&& step, std::size_t warmUp = kSampleRate / 4) {
  const std::size_t n = buffer.size();
  for (std::size_t i = n - std::min(n, warmUp); i < n; ++i) (void)step(i, buffer[i]);
  for (std::size_t i = 0; i < n; ++i) buffer[i] = step(i, buffer[i]);
}

// Four times the samples by linear interpolation, wrapping at the end (for loops made at a quarter
// of the rate because they hold nothing high-pitched).
std::vector<float> upsampleLoop4(const std::vector<float>& low);

AudioClip makeClip(const char* name, std::vector<float> samples, bool loopable);

}  // namespace mopo::audio::synth

/*
 * Implements the offline half of the synth toolkit: filter coefficients, wavetable construction
 * and whole-buffer operations. The filter setters turn a frequency and q into coefficients that
 * process() then applies sample by sample, while the buffer helpers scale, fade, mix or stretch
 * finished material before makeClip() wraps it as a clip. Buffers are plain mono-style float
 * arrays, and the loop helpers treat the end as joined to the start.
 */
#include "engine/audio/SynthTools.h"

#include <algorithm>

namespace mopo::audio::synth {

std::size_t samplesFor(double seconds) {
  return static_cast<std::size_t>(std::lround(std::max(0.0, seconds) * kSampleRate));
}

double noteFrequency(int midiNote) {
  // Twelve semitones double the frequency: note 69 gives 440 Hz, 81 gives 880 Hz and 57 gives 220
  // Hz.
  return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

void Biquad::set(double b0, double b1, double b2, double a0, double a1, double a2) {
  // Dividing by a0 here lets process() leave that term out; z1_ and z2_ are untouched, so a sweep
  // does not restart the filter.
  b0_ = static_cast<float>(b0 / a0);
  b1_ = static_cast<float>(b1 / a0);
  b2_ = static_cast<float>(b2 / a0);
  a1_ = static_cast<float>(a1 / a0);
  a2_ = static_cast<float>(a2 / a0);
}

void Biquad::setLowpass(double freq, double q, double sampleRate) {
  // The upper clamp keeps w at or below 0.9 pi, so sin(w) and alpha stay positive for a positive
  // q. q must not be zero.
  const double w = kTwoPi * std::clamp(freq, 10.0, sampleRate * 0.45) / sampleRate;
  const double alpha = std::sin(w) / (2.0 * q);
  const double c = std::cos(w);
  set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::setHighpass(double freq, double q, double sampleRate) {
  const double w = kTwoPi * std::clamp(freq, 10.0, sampleRate * 0.45) / sampleRate;
  const double alpha = std::sin(w) / (2.0 * q);
  const double c = std::cos(w);
  set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::setBandpass(double freq, double q, double sampleRate) {
  const double w = kTwoPi * std::clamp(freq, 10.0, sampleRate * 0.45) / sampleRate;
  const double alpha = std::sin(w) / (2.0 * q);
  const double c = std::cos(w);
  set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

Wavetable::Wavetable(const std::vector<float>& harmonicAmplitudes, std::size_t size)
    : table_(size + 1, 0.0f) {
  for (std::size_t i = 0; i < size; ++i) {
    const double phase = kTwoPi * static_cast<double>(i) / static_cast<double>(size);
    double v = 0.0;
    for (std::size_t h = 0; h < harmonicAmplitudes.size(); ++h) {
      v += harmonicAmplitudes[h] * std::sin(phase * static_cast<double>(h + 1));
    }
    table_[i] = static_cast<float>(v);
  }
  // The extra last entry repeats the first, so at() can read index + 1 from the last step of the
  // cycle without a wrap test.
  table_[size] = table_[0];
}

void normalizePeak(std::vector<float>& buffer, float peak) {
  float current = 0.0f;
  for (float s : buffer) current = std::max(current, s < 0.0f ? -s : s);
  // A silent or empty buffer has no peak to divide by and stays as it is.
  if (current <= 0.0f) return;
  const float gain = peak / current;
  for (float& s : buffer) s *= gain;
}

void fadeEdges(std::vector<float>& buffer, double fadeInSeconds, double fadeOutSeconds) {
  const std::size_t n = buffer.size();
  const std::size_t in = std::min(n, samplesFor(fadeInSeconds));
  const std::size_t out = std::min(n, samplesFor(fadeOutSeconds));
  // The first sample is multiplied by 0, and a zero-length ramp skips the loop and its division.
  // In a buffer shorter than both ramps together, the overlapping samples get both factors.
  for (std::size_t i = 0; i < in; ++i) buffer[i] *= static_cast<float>(i) / static_cast<float>(in);
  for (std::size_t i = 0; i < out; ++i) buffer[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

void mixWrapped(std::vector<float>& target, const std::vector<float>& source, std::size_t offset,
                float gain) {
  const std::size_t n = target.size();
  if (n == 0) return;
  std::size_t at = offset % n;
  for (float s : source) {
    target[at] += s * gain;
    if (++at == n) at = 0;
  }
}

std::vector<float> upsampleLoop4(const std::vector<float>& low) {
  const std::size_t n = low.size();
  std::vector<float> out(n * 4);
  for (std::size_t i = 0; i < n; ++i) {
    const float a = low[i];
    const float b = low[(i + 1) % n];
    // From a = 0 to b = 1 this writes 0, 0.25, 0.5 and 0.75; b itself opens the next group of
    // four.
    for (std::size_t k = 0; k < 4; ++k) out[i * 4 + k] = a + (b - a) * (static_cast<float>(k) * 0.25f);
  }
  return out;
}

AudioClip makeClip(const char* name, std::vector<float> samples, bool loopable) {
  AudioClip clip;
  clip.name = name;
  clip.loopable = loopable;
  clip.samples = std::move(samples);
  return clip;
}

}  // namespace mopo::audio::synth

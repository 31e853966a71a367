#include "scenes/sounds/SoundEffects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <vector>

#include "engine/audio/SynthTools.h"

namespace mopo::sounds::effects {

using namespace audio;

namespace {

using namespace audio::synth;

constexpr double kRate = kSampleRate;

double seconds(std::size_t sample) {
  return static_cast<double>(sample) / kRate;
}
float decay(double t, double tau) {
  return static_cast<float>(std::exp(-t / tau));
}
float gaussianBump(double f, double centre, double width) {
  const double x = (f - centre) / width;
  return static_cast<float>(std::exp(-x * x));
}

// A smooth random curve, one value per cycle with cosine blends between them; wraps around so
// it can shape a loop.
class CycleCurve {
 public:
  CycleCurve(std::size_t cycles, float lo, float hi, std::uint32_t seed) : values_(cycles) {
    Noise noise(seed);
    for (float& v : values_) v = noise.uniform(lo, hi);
  }
  float at(double cyclePosition) const {
    const std::size_t n = values_.size();
    const double whole = std::floor(cyclePosition);
    const auto index = static_cast<std::size_t>(whole) % n;
    const double frac = cyclePosition - whole;
    const float blend = 0.5f - 0.5f * fastSin(0.25 + frac * 0.5);
    return values_[index] + (values_[(index + 1) % n] - values_[index]) * blend;
  }

 private:
  std::vector<float> values_;
};

// One lope cycle (two firings) of the motor, built additively so it is band-limited.
std::vector<float> engineCycle(std::size_t cycleSamples, std::uint32_t seed) {
  const double fundamental = kRate / static_cast<double>(cycleSamples);
  const auto harmonics = static_cast<int>(7000.0 / fundamental);
  Noise noise(seed);
  std::vector<double> cosTable(cycleSamples);
  std::vector<double> sinTable(cycleSamples);
  for (std::size_t i = 0; i < cycleSamples; ++i) {
    cosTable[i] = std::cos(kTwoPi * static_cast<double>(i) / static_cast<double>(cycleSamples));
    sinTable[i] = std::sin(kTwoPi * static_cast<double>(i) / static_cast<double>(cycleSamples));
  }
  std::vector<float> cycle(cycleSamples, 0.0f);
  for (int k = 1; k <= harmonics; ++k) {
    const double f = fundamental * k;
    float amp = static_cast<float>(1.0 / (1.0 + f / 220.0));
    amp *= 1.0f + 1.4f * gaussianBump(f, 600, 260) + 0.9f * gaussianBump(f, 1500, 450) +
           0.5f * gaussianBump(f, 3100, 800);
    if (k % 2 == 1) amp *= 0.35f;  // the uneven firing gives the thumper its lope
    amp *= 1.0f - static_cast<float>(k) / static_cast<float>(harmonics + 1);
    const double phase = noise.uniform(-1.8f, 1.8f);
    const double c = std::cos(phase);
    const double s = std::sin(phase);
    for (std::size_t i = 0; i < cycleSamples; ++i) {
      // cos(a + phase) with a = 2 pi k i / N read from the table.
      const std::size_t a = (static_cast<std::size_t>(k) * i) % cycleSamples;
      cycle[i] += amp * static_cast<float>(cosTable[a] * c - sinTable[a] * s);
    }
  }
  return cycle;
}

// Adds a decaying tone to `out`; the pulse's duty gives its chip colour.
void addPulseNote(std::vector<float>& out, double start, double length, double freq, double duty, float gain,
                  double tau) {
  const std::size_t first = samplesFor(start);
  const std::size_t count = samplesFor(length);
  const double dt = freq / kRate;
  double phase = 0.0;
  Decay env(tau);
  for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
    out[first + i] += gain * env.next() * pulseWave(phase, duty, dt);
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
  }
}

// Two-operator FM bell: bright at the strike, mellowing as the modulation index fades.
void addBell(std::vector<float>& out, double start, double freq, double ratio, double index, float gain,
             double tau) {
  const std::size_t first = samplesFor(start);
  // Stop once the bell is 80 dB down; it is inaudible from there and bells are the slow part.
  const std::size_t last = std::min(out.size(), first + samplesFor(tau * 9.2));
  float carrier = 0.0f;
  float modulator = 0.0f;
  const auto dc = static_cast<float>(freq / kRate);
  const auto dm = static_cast<float>(freq * ratio / kRate);
  Decay env(tau);
  Decay brightness(tau * 0.35);
  const auto indexCycles = static_cast<float>(index / kTwoPi);
  for (std::size_t i = first; i < last; ++i) {
    const float mod = indexCycles * brightness.next() * fastSinUnit(modulator);
    float phase = carrier + mod;  // the modulation is under a cycle either way
    phase += phase < 0.0f ? 1.0f : (phase >= 1.0f ? -1.0f : 0.0f);
    out[i] += gain * env.next() * fastSinUnit(phase);
    carrier += dc;
    modulator += dm;
    if (carrier >= 1.0f) carrier -= 1.0f;
    if (modulator >= 1.0f) modulator -= 1.0f;
  }
}

// Filtered noise burst with an exponential tail.
void addNoiseBurst(std::vector<float>& out, double start, double length, Biquad filter, float gain,
                   double tau, std::uint32_t seed) {
  Noise noise(seed);
  const std::size_t first = samplesFor(start);
  const std::size_t count = samplesFor(length);
  Decay env(tau);
  for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
    out[first + i] += gain * env.next() * filter.process(noise.white());
  }
}

// A sine whose pitch falls from `high` towards `low`: the body of every thump.
void addDroppingSine(std::vector<float>& out, double low, double high, double dropTau, float gain,
                     double tau) {
  double phase = 0.0;
  Decay env(tau);
  Decay drop(dropTau);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] += gain * env.next() * fastSin(phase);
    phase += (low + (high - low) * drop.next()) / kRate;
  }
}

Biquad lowpass(double f, double q) {
  Biquad b;
  b.setLowpass(f, q);
  return b;
}
Biquad highpass(double f, double q) {
  Biquad b;
  b.setHighpass(f, q);
  return b;
}
Biquad bandpass(double f, double q) {
  Biquad b;
  b.setBandpass(f, q);
  return b;
}

AudioClip finishOneShot(const char* name, std::vector<float> samples, float peak) {
  normalizePeak(samples, peak);
  fadeEdges(samples, 0.001, 0.012);
  return makeClip(name, std::move(samples), false);
}

AudioClip finishLoop(const char* name, std::vector<float> samples, float peak) {
  normalizePeak(samples, peak);
  return makeClip(name, std::move(samples), true);
}

// The raw siren wail, shared by the near and far versions.
std::vector<float> sirenWail() {
  // 4 s sweep around 950 Hz: 3800 whole cycles, so the phase closes exactly at the loop point.
  constexpr double kLoopSeconds = 4.0;
  constexpr double kCentre = 950.0;
  constexpr double kSwing = 350.0;
  const std::size_t n = samplesFor(kLoopSeconds);
  const Wavetable horn({1.0f, 0.45f, 0.3f, 0.18f, 0.12f, 0.07f});
  std::vector<float> out(n);
  double phase = 0.25;  // where the horn wave is flattest, so the loop seam is barely a step
  double sweepPhase = 0.0;
  const double sweepStep = 1.0 / static_cast<double>(n);
  constexpr double centreStep = kCentre / kRate;
  constexpr double swingStep = kSwing / kRate;
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = horn.at(phase);
    phase += centreStep + swingStep * fastSin(static_cast<float>(sweepPhase));
    if (phase >= 1.0) phase -= 1.0;
    sweepPhase += sweepStep;
  }
  return out;
}

}  // namespace

AudioClip engineTone() {
  // 490-sample firing period = 90 Hz at pitch 1; 45 lope cycles make exactly one second.
  constexpr std::size_t kCycle = 980;
  constexpr std::size_t kCycles = 45;
  const std::vector<float> cycleA = engineCycle(kCycle, 11);
  const std::vector<float> cycleB = engineCycle(kCycle, 23);
  const CycleCurve gain(kCycles, 0.82f, 1.0f, 5);
  const CycleCurve blend(kCycles, 0.0f, 1.0f, 7);

  std::vector<float> out(kCycle * kCycles);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double cyclePos = static_cast<double>(i) / kCycle;
    const float w = blend.at(cyclePos);
    out[i] = gain.at(cyclePos) * (cycleA[i % kCycle] * (1.0f - w) + cycleB[i % kCycle] * w);
  }
  normalizePeak(out, 1.0f);

  // Combustion hiss that flares with every firing.
  std::vector<float> hiss(out.size());
  Noise noise(31);
  for (float& s : hiss) s = noise.white();
  Biquad hissFilter = lowpass(2200, 0.7);
  processCircular(hiss, [&](std::size_t, float x) { return hissFilter.process(x); });
  std::vector<float> flare(kCycle / 2);
  for (std::size_t i = 0; i < flare.size(); ++i) {
    const double sinceFiring = seconds(i);
    flare[i] = (1.0f - decay(sinceFiring, 0.0004)) * decay(sinceFiring, 0.0035);
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] += 0.4f * flare[i % flare.size()] * hiss[i];
  }
  // Put the loop point between firings, where the wave is calm.
  std::rotate(out.begin(), out.begin() + kCycle / 4, out.end());
  return finishLoop("engine", std::move(out), 0.8f);
}

AudioClip wind() {
  // Wind holds nothing above ~2 kHz, so it is made at a quarter of the rate and stretched.
  constexpr double kLoopSeconds = 4.0;
  constexpr double kLowRate = kRate / 4.0;
  const auto n = static_cast<std::size_t>(kLoopSeconds * kLowRate);
  // Gusts: a few whole cycles per loop so the curve wraps cleanly.
  std::vector<float> gust(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float x = static_cast<float>(i) / static_cast<float>(n);
    gust[i] =
        0.5f + 0.25f * fastSin(x + 0.05f) + 0.15f * fastSin(2 * x + 0.3f) + 0.1f * fastSin(3 * x + 0.65f);
  }
  Noise noise(41);
  std::vector<float> white(n);
  for (float& s : white) s = noise.white();
  const auto warmUp = static_cast<std::size_t>(kLowRate / 4);

  std::vector<float> body = white;
  Biquad low1, low2;
  processCircular(
      body,
      [&](std::size_t i, float x) {
        if (i % 16 == 0) {
          const double cutoff = 220.0 + 650.0 * gust[i];
          low1.setLowpass(cutoff, 0.6, kLowRate);
          low2.setLowpass(cutoff, 0.6, kLowRate);
        }
        return low2.process(low1.process(x)) * (0.35f + 0.65f * gust[i]);
      },
      warmUp);

  std::vector<float> whistle(n);
  for (std::size_t i = 0; i < n; ++i) whistle[i] = white[(i + n / 2) % n];
  Biquad band;
  processCircular(
      whistle,
      [&](std::size_t i, float x) {
        if (i % 16 == 0) band.setBandpass(700.0 + 900.0 * gust[i], 8.0, kLowRate);
        return band.process(x) * gust[i] * gust[i];
      },
      warmUp);

  std::vector<float> low(n);
  for (std::size_t i = 0; i < n; ++i) low[i] = body[i] + 0.9f * whistle[i];
  // The stretch leaves faint images near 11 kHz; a gentle lowpass at the full rate removes them.
  std::vector<float> out = upsampleLoop4(low);
  Biquad smooth = lowpass(3000, 0.7);
  processCircular(out, [&](std::size_t, float x) { return smooth.process(x); });
  return finishLoop("wind", std::move(out), 0.6f);
}

AudioClip coin1() {
  // The classic two-note pickup: B5 then a ringing E6.
  std::vector<float> out(samplesFor(0.5));
  addPulseNote(out, 0.0, 0.07, noteFrequency(83), 0.5, 0.5f, 10.0);
  addPulseNote(out, 0.07, 0.43, noteFrequency(88), 0.5, 0.5f, 0.12);
  return finishOneShot("coin1", std::move(out), 0.7f);
}

AudioClip coin2() {
  // Quick rising arpeggio, C6 E6 G6 C7, with a soft echo.
  std::vector<float> out(samplesFor(0.55));
  constexpr std::array<int, 4> kNotes = {84, 88, 91, 96};
  for (std::size_t i = 0; i < kNotes.size(); ++i) {
    const bool last = i + 1 == kNotes.size();
    const double start = 0.045 * static_cast<double>(i);
    const double freq = noteFrequency(kNotes[i]);
    addPulseNote(out, start, last ? 0.3 : 0.045, freq, 0.25, 0.45f, last ? 0.1 : 1.0);
    addPulseNote(out, start + 0.09, last ? 0.3 : 0.045, freq, 0.25, 0.15f, last ? 0.08 : 1.0);
  }
  return finishOneShot("coin2", std::move(out), 0.7f);
}

AudioClip coin3() {
  // Glassy double ping, A6 then E7.
  std::vector<float> out(samplesFor(0.6));
  addBell(out, 0.0, noteFrequency(93), 2.0, 2.5, 0.5f, 0.12);
  addBell(out, 0.06, noteFrequency(100), 2.0, 2.0, 0.45f, 0.16);
  addBell(out, 0.06, noteFrequency(100) * 1.004, 3.0, 0.8, 0.15f, 0.1);
  return finishOneShot("coin3", std::move(out), 0.7f);
}

AudioClip medalChime() {
  // G major arpeggio on bells, the top note left to ring.
  std::vector<float> out(samplesFor(1.8));
  constexpr std::array<int, 4> kNotes = {79, 83, 86, 91};
  for (std::size_t i = 0; i < kNotes.size(); ++i) {
    const bool last = i + 1 == kNotes.size();
    addBell(out, 0.11 * static_cast<double>(i), noteFrequency(kNotes[i]), 3.5, 1.8, 0.4f, last ? 0.5 : 0.3);
  }
  addBell(out, 0.33, noteFrequency(98), 2.0, 1.0, 0.15f, 0.35);  // sparkle on top
  return finishOneShot("medal", std::move(out), 0.8f);
}

AudioClip stomp() {
  std::vector<float> out(samplesFor(0.4));
  addDroppingSine(out, 45, 175, 0.03, 1.0f, 0.09);
  addNoiseBurst(out, 0.0, 0.2, lowpass(1800, 0.7), 0.7f, 0.025, 51);
  addNoiseBurst(out, 0.005, 0.25, bandpass(600, 1.5), 0.5f, 0.06, 52);
  return finishOneShot("stomp", std::move(out), 0.9f);
}

AudioClip drill() {
  // 180-sample motor period: 245 whole cycles per one-second loop; chatter at 35 Hz fits too.
  constexpr std::size_t kPeriod = 180;
  const std::size_t n = samplesFor(1.0);
  std::vector<float> motor(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double phase = static_cast<double>(i % kPeriod) / kPeriod;
    const double phase2 = static_cast<double>(i % (kPeriod / 2)) / (kPeriod / 2);
    const double chatter = fastSin(35.0 * seconds(i));
    motor[i] = (sawWave(phase, 1.0 / kPeriod) + 0.4f * sawWave(phase2, 2.0 / kPeriod)) *
               static_cast<float>(0.8 + 0.2 * chatter);
  }
  Biquad soften = lowpass(3500, 0.7);
  processCircular(motor, [&](std::size_t, float x) { return soften.process(x); });

  std::vector<float> grind(n);
  Noise noise(61);
  for (float& s : grind) s = noise.white();
  Biquad band = bandpass(3000, 1.2);
  processCircular(grind, [&](std::size_t i, float x) {
    const double chatter = 0.5 + 0.5 * fastSin(35.0 * seconds(i) + 0.16);
    return band.process(x) * static_cast<float>(chatter * chatter);
  });

  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = motor[i] + 0.7f * grind[i];
  // Loop point away from the saw edges.
  std::rotate(out.begin(), out.begin() + kPeriod / 4, out.end());
  return finishLoop("drill", std::move(out), 0.75f);
}

AudioClip cashRegister() {
  std::vector<float> out(samplesFor(1.3));
  // Key clacks and the drawer shooting out.
  addNoiseBurst(out, 0.0, 0.05, bandpass(2500, 2.0), 0.8f, 0.008, 71);
  addNoiseBurst(out, 0.05, 0.06, bandpass(1800, 2.0), 0.7f, 0.012, 72);
  Noise rattleNoise(73);
  Biquad rumble = lowpass(500, 0.8);
  const std::size_t drawerStart = samplesFor(0.08);
  const std::size_t drawerEnd = samplesFor(0.36);
  for (std::size_t i = drawerStart; i < drawerEnd; ++i) {
    const double t = seconds(i - drawerStart) / seconds(drawerEnd - drawerStart);
    const double shape = fastSin(t * 0.5);
    const double rattle = 0.6 + 0.4 * fastSin(60.0 * seconds(i));
    out[i] += 0.5f * static_cast<float>(shape * rattle) * rumble.process(rattleNoise.white());
  }
  addNoiseBurst(out, 0.34, 0.06, bandpass(900, 1.5), 0.5f, 0.015, 74);  // drawer hits its stop
  // The "ching": two bright bells with inharmonic partials.
  for (const auto& [start, freq, gain] : {std::tuple{0.12, 2093.0, 0.45f}, std::tuple{0.16, 2637.0, 0.35f}}) {
    addBell(out, start, freq, 2.76, 1.2, gain, 0.45);
    addBell(out, start, freq * 2.0, 1.0, 0.0, gain * 0.35f, 0.25);
  }
  return finishOneShot("cash_register", std::move(out), 0.85f);
}

AudioClip turboBlowOff() {
  const std::size_t n = samplesFor(0.9);
  std::vector<float> out(n);
  // Psssh: noise through a band that sweeps down as the pressure drops.
  Noise noise(81);
  Biquad band;
  Biquad air = highpass(3000, 0.7);
  Decay fall(0.22);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = seconds(i);
    if (i % 32 == 0) band.setBandpass(1800.0 + 3200.0 * std::exp(-t / 0.25), 0.8);
    const float attack = static_cast<float>(std::min(1.0, t / 0.008));
    const float env = attack * fall.next();
    const float x = noise.white();
    out[i] += env * (band.process(x) + 0.35f * air.process(x));
  }
  // The whistle on top, falling with the hiss.
  double phase = 0.0;
  Decay whistleLevel(0.12);
  Decay whistleDrop(0.15);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = seconds(i);
    out[i] += 0.22f * static_cast<float>(std::min(1.0, t / 0.01)) * whistleLevel.next() * fastSin(phase);
    phase += (1500.0 + 1900.0 * whistleDrop.next()) / kRate;
  }
  return finishOneShot("turbo_blowoff", std::move(out), 0.85f);
}

AudioClip sirenNear() {
  return finishLoop("siren_near", sirenWail(), 0.8f);
}

AudioClip sirenFar() {
  return sirenFar(sirenNear());
}

AudioClip sirenFar(const AudioClip& near) {
  std::vector<float> wail = near.samples;
  Biquad muffle = lowpass(1000, 0.7);
  processCircular(wail, [&](std::size_t, float x) { return muffle.process(x); });
  // Slap-back off the buildings; indices wrap so the echo of the loop's end lands at its start.
  const std::size_t n = wail.size();
  const std::size_t delay = samplesFor(0.13);
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = wail[i] + 0.35f * wail[(i + n - delay) % n] + 0.15f * wail[(i + n - 2 * delay) % n];
  }
  return finishLoop("siren_far", std::move(out), 0.3f);
}

AudioClip landingThump() {
  std::vector<float> out(samplesFor(0.35));
  addDroppingSine(out, 38, 120, 0.04, 1.0f, 0.1);
  addNoiseBurst(out, 0.0, 0.2, lowpass(350, 0.7), 0.9f, 0.03, 91);
  addNoiseBurst(out, 0.01, 0.15, bandpass(1200, 3.0), 0.25f, 0.05, 92);  // suspension rattle
  return finishOneShot("landing_thump", std::move(out), 0.9f);
}

AudioClip packetBump() {
  // A cardboard box knocking into something.
  std::vector<float> out(samplesFor(0.2));
  addNoiseBurst(out, 0.0, 0.2, bandpass(450, 2.5), 1.0f, 0.035, 101);
  addDroppingSine(out, 160, 220, 0.02, 0.5f, 0.05);
  addNoiseBurst(out, 0.0, 0.01, highpass(3000, 0.7), 0.3f, 0.002, 102);
  return finishOneShot("packet_bump", std::move(out), 0.8f);
}

AudioClip buttonClick() {
  std::vector<float> out(samplesFor(0.05));
  double hi = 0.0;
  double lo = 0.0;
  Decay click(0.003);
  Decay tock(0.006);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = click.next() * fastSin(hi) + 0.5f * tock.next() * fastSin(lo);
    hi += 2200.0 / kRate;
    lo += 900.0 / kRate;
  }
  addNoiseBurst(out, 0.0, 0.003, highpass(4000, 0.7), 0.3f, 0.001, 111);
  normalizePeak(out, 0.7f);
  fadeEdges(out, 0.0003, 0.005);
  return makeClip("button_click", std::move(out), false);
}

}  // namespace mopo::sounds::effects

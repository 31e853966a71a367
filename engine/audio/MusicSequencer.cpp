/*
 * Turns a tune written as text (a form string, two phrases of melody and chords, drum patterns)
 * into looping audio. TuneScore parses the text once and lists every sound with its position,
 * length and gain, keeping only the drums as samples. renderTune() mixes that list into one
 * buffer, while TuneStream keeps the score and mixes just the window it is asked for, walking the
 * list in the same order. Sounds that run past the loop's end carry on at its start. A stream
 * needs its gain measured over the full loop before its first output, which prepare() does once.
 */
#include "engine/audio/MusicSequencer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/SynthTools.h"
#include "engine/core/Log.h"

namespace mopo::audio {
namespace {

using namespace synth;

constexpr int kBarsPerPhrase = 4;
constexpr int kEighthsPerBar = 8;
constexpr int kSixteenthsPerBar = 16;
// Both markers are negative so that a plain test for zero or more picks out the real notes.
constexpr int kRest = -1;
constexpr int kHold = -2;

int pitchClass(char letter) {
  // Semitones above C for the letters A to G. Any other character falls back to 0 and reads as C.
  constexpr std::array<int, 7> kFromA = {9, 11, 0, 2, 4, 5, 7};
  const int index = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  return index >= 0 && index < 7 ? kFromA[static_cast<std::size_t>(index)] : 0;
}

// "C#5" -> MIDI note; "-" hold, "." rest.
int parseStep(const std::string& token) {
  if (token == "-") return kHold;
  if (token.empty() || token == ".") return kRest;
  // "C#5" gives 0 + 1, then 1 + 12 * 6 = 73. Without an octave number the note lands in octave 4,
  // so "A" is 69.
  int note = pitchClass(token[0]);
  std::size_t at = 1;
  if (at < token.size() && token[at] == '#')
    note += 1, ++at;
  else if (at < token.size() && token[at] == 'b')
    note -= 1, ++at;
  const int octave = at < token.size() ? std::atoi(token.c_str() + at) : 4;
  return note + 12 * (octave + 1);
}

std::vector<int> parseMelody(const char* text) {
  std::istringstream in(text);
  std::vector<int> steps;
  for (std::string token; in >> token;) steps.push_back(parseStep(token));
  const std::size_t expected = kBarsPerPhrase * kEighthsPerBar;
  if (steps.size() != expected) {
    log::warning("music: a melody phrase has " + std::to_string(steps.size()) + " steps, expected " +
                 std::to_string(expected));
  }
  // Later code counts on exactly 32 steps, so a short phrase is filled with rests and a long one
  // is cut after the warning.
  steps.resize(expected, kRest);
  return steps;
}

struct Chord {
  int root = 0;  // pitch class
  bool minor = false;
};

std::vector<Chord> parseChords(const char* text) {
  std::istringstream in(text);
  std::vector<Chord> chords;
  for (std::string token; in >> token;) {
    Chord chord;
    // The stream extraction never yields an empty token, so the first character is there to read.
    chord.root = pitchClass(token[0]);
    std::size_t at = 1;
    if (at < token.size() && token[at] == '#')
      chord.root += 1, ++at;
    else if (at < token.size() && token[at] == 'b')
      chord.root += 11, ++at;
    // A flat adds 11 instead of taking 1 away, so the root never goes negative: "Bb" is 11 + 11 =
    // 22, which wraps to 10, and "Cb" is 11.
    chord.root %= 12;
    chord.minor = at < token.size() && token[at] == 'm';
    chords.push_back(chord);
  }
  // A phrase needs one chord per bar. Missing bars repeat the last chord, extra ones are dropped,
  // and an empty text gives C major throughout.
  chords.resize(kBarsPerPhrase, chords.empty() ? Chord{} : chords.back());
  return chords;
}

struct Note {
  double start = 0;   // in eighth-note steps
  double length = 0;  // in eighth-note steps
  int midi = 60;
};

// Gate-style envelope: fast attack, settle to a sustain level, short linear release after the gate.
class GateEnvelope {
 public:
  GateEnvelope(double gateSeconds, float sustain, double settleSeconds)
      : gate_(samplesFor(gateSeconds)), sustain_(sustain), settle_(settleSeconds) {}
  float next() {
    const float attack = std::min(1.0f, static_cast<float>(i_) / kAttack);
    // The counter moves on in both phases. held_ remembers the last level before the gate closes,
    // so the release starts from there without a jump, even for a note so short that its attack
    // never finished.
    if (i_++ < gate_) return held_ = attack * (sustain_ + (1.0f - sustain_) * settle_.next());
    const float release = 1.0f - static_cast<float>(i_ - gate_) / kRelease;
    return held_ * std::max(0.0f, release);
  }
  static constexpr float kAttack = 0.004f * kSampleRate;
  // 40 ms, the same tail that renderLead() and addMelody() add to the gate. Changing one alone
  // would cut the release short or leave silence after it.
  static constexpr float kRelease = 0.04f * kSampleRate;

 private:
  std::size_t i_ = 0;
  std::size_t gate_;
  float sustain_;
  float held_ = 0.0f;
  Decay settle_;
};

std::vector<float> renderLead(double freq, double gateSeconds, double duty) {
  // Must agree with the length addMelody() writes into Placed, because the mixer indexes this
  // buffer by that length.
  const std::size_t count = samplesFor(gateSeconds + 0.04);
  std::vector<float> out(count);
  const auto dt = static_cast<float>(freq / kSampleRate);
  const auto pulseDuty = static_cast<float>(duty);
  float phase = 0.0f;
  GateEnvelope envelope(gateSeconds, 0.65f, 0.08);
  // Vibrato fades in after the attack; it is updated once per block since it moves slowly.
  constexpr std::size_t kBlock = 32;
  const std::size_t vibratoStart = samplesFor(0.16);
  const float vibratoRamp = 1.0f / static_cast<float>(samplesFor(0.1));
  float step = dt;
  for (std::size_t i = 0; i < count; ++i) {
    if (i % kBlock == 0 && i >= vibratoStart) {
      // The depth grows from 0 to 0.5 percent of the pitch over 0.1 s, and the sine below runs at
      // 5.5 cycles per second. Starting at zero depth avoids an audible step in pitch.
      const float depth = std::min(1.0f, static_cast<float>(i - vibratoStart) * vibratoRamp) * 0.005f;
      step = dt * (1.0f + depth * fastSin(static_cast<float>(i) * (5.5f / kSampleRate)));
    }
    out[i] = envelope.next() * pulseWave(phase, pulseDuty, dt);
    phase += step;
    // One subtraction is enough as long as the step stays below a full cycle, that is, for notes
    // under the sample rate.
    if (phase >= 1.0f) phase -= 1.0f;
  }
  return out;
}

std::vector<float> renderBass(double freq, double gateSeconds) {
  // The extra 20 ms hold the release ramp below; addBass() computes the same length for the mixer.
  const std::size_t count = samplesFor(gateSeconds + 0.02);
  std::vector<float> out(count);
  const auto dt = static_cast<float>(freq / kSampleRate);
  float phase = 0.25f;  // start at the triangle's zero crossing
  const std::size_t gate = samplesFor(gateSeconds);
  const float attack = 1.0f / static_cast<float>(samplesFor(0.003));
  const float release = 1.0f / static_cast<float>(samplesFor(0.02));
  for (std::size_t i = 0; i < count; ++i) {
    const float level = i < gate ? std::min(1.0f, static_cast<float>(i) * attack)
                                 : std::max(0.0f, 1.0f - static_cast<float>(i - gate) * release);
    out[i] = level * triangleWave(phase);
    phase += dt;
    if (phase >= 1.0f) phase -= 1.0f;
  }
  return out;
}

std::vector<float> renderBlip(double freq, double seconds) {
  const std::size_t count = samplesFor(seconds);
  std::vector<float> out(count);
  const auto dt = static_cast<float>(freq / kSampleRate);
  float phase = 0.0f;
  Decay fade(0.05);
  const float attack = 1.0f / static_cast<float>(samplesFor(0.002));
  const float release = 1.0f / static_cast<float>(samplesFor(0.005));
  for (std::size_t i = 0; i < count; ++i) {
    // Two ramps multiplied: 2 ms up from zero at the start and 5 ms down at the end, so the blip
    // does not click even though its fade has not died out by then.
    const float edges = std::min(1.0f, static_cast<float>(i) * attack) *
                        std::min(1.0f, static_cast<float>(count - i) * release);
    out[i] = edges * fade.next() * pulseWave(phase, 0.125f, dt);
    phase += dt;
    if (phase >= 1.0f) phase -= 1.0f;
  }
  return out;
}

struct DrumKit {
  std::vector<float> kick, snare, closedHat, openHat;
};

DrumKit makeDrumKit(std::uint32_t seed) {
  DrumKit kit;
  kit.kick.resize(samplesFor(0.25));
  double phase = 0.0;
  Decay kickLevel(0.11);
  Decay kickDrop(0.02);
  for (float& s : kit.kick) {
    s = kickLevel.next() * fastSin(phase);
    // The pitch is 48 Hz plus 120 Hz scaled by kickDrop, so it slides down to 48 Hz as that fades,
    // which gives the kick its punch.
    phase += (48.0 + 120.0 * kickDrop.next()) / kSampleRate;
  }
  // One noise run feeds the snare, then the closed hat, then the open hat. Changing their order or
  // lengths changes the samples of those made later, even with the same seed.
  Noise noise(seed);
  kit.snare.resize(samplesFor(0.2));
  Biquad snareTone;
  snareTone.setHighpass(900, 0.7);
  double body = 0.0;
  Decay rattle(0.06);
  Decay thud(0.035);
  for (float& s : kit.snare) {
    // High-passed noise for the wires plus a short 185 Hz sine for the drum's body, each with its
    // own decay.
    s = rattle.next() * snareTone.process(noise.white()) + 0.5f * thud.next() * fastSin(body);
    body += 185.0 / kSampleRate;
  }
  auto hat = [&](double length, double tau) {
    std::vector<float> out(samplesFor(length));
    Biquad hiss;
    hiss.setHighpass(7000, 0.7);
    Decay level(tau);
    for (float& s : out) s = level.next() * hiss.process(noise.white());
    fadeEdges(out, 0.0, 0.01);
    return out;
  };
  kit.closedHat = hat(0.06, 0.012);
  kit.openHat = hat(0.25, 0.07);
  return kit;
}

// One sound laid into the loop: where, how loud, and how to make it again.
struct Placed {
  enum class Kind : std::uint8_t { Lead, Bass, Blip, Kick, Snare, ClosedHat, OpenHat };
  Kind kind;
  std::size_t at;      // first sample, before wrapping
  // Has to equal the size of the buffer TuneScore::sound() returns for this entry, since mixRaw()
  // reads up to it without checking the buffer.
  std::size_t length;  // samples
  float gain;
  // This and the next field are for the pitched kinds. Drums leave them at 0 because their samples
  // come ready from the kit.
  double freq = 0;
  double seconds = 0;
};

// Writes down every sound of a tune, in the order the whole render mixes them (float sums depend
// on that order), and makes any one of them on request.
constexpr float kTunePeak = 0.8f;

// Positions are fixed in the constructor and the list is not changed afterwards. Notes are
// synthesized anew each time sound() is called, which trades work for memory.
class TuneScore {
 public:
  explicit TuneScore(const Tune& tune)
      : tune_(tune),
        eighth_(kSampleRate * 60.0 / tune.bpm / 2.0),
        bars_(kBarsPerPhrase * static_cast<int>(std::string(tune.form).size())),
        length_(static_cast<std::size_t>(std::lround(eighth_ * kEighthsPerBar * bars_))),
        kit_(makeDrumKit(tune.seed)) {
    int bar = 0;
    for (const char* p = tune_.form; *p; ++p) {
      // Any letter other than B plays phrase a. An empty form places nothing and leaves a loop of
      // length 0.
      const Phrase& phrase = *p == 'B' ? tune_.b : tune_.a;
      const std::vector<Chord> chords = parseChords(phrase.chords);
      addMelody(parseMelody(phrase.melody), bar);
      for (int i = 0; i < kBarsPerPhrase; ++i) {
        const bool lastBar = i == kBarsPerPhrase - 1;
        addBass(chords[static_cast<std::size_t>(i)], bar + i);
        if (tune_.arpeggio) addArpeggio(chords[static_cast<std::size_t>(i)], bar + i);
        // The fourth bar of each phrase takes the fill in place of the groove.
        addDrums(lastBar ? tune_.fill : tune_.groove, bar + i);
      }
      bar += kBarsPerPhrase;
    }
  }

  std::size_t length() const { return length_; }
  const std::vector<Placed>& placed() const { return placed_; }

  // The samples of `p`; a drum is the kit's own buffer, anything else is made into `scratch`.
  const std::vector<float>& sound(const Placed& p, std::vector<float>& scratch) const {
    // For a pitched sound the result lives in `scratch` and is overwritten by the next call with
    // the same buffer, so it must be used before then.
    switch (p.kind) {
      case Placed::Kind::Lead: return scratch = renderLead(p.freq, p.seconds, tune_.leadDuty);
      case Placed::Kind::Bass: return scratch = renderBass(p.freq, p.seconds);
      case Placed::Kind::Blip: return scratch = renderBlip(p.freq, p.seconds);
      case Placed::Kind::Kick: return kit_.kick;
      case Placed::Kind::Snare: return kit_.snare;
      case Placed::Kind::ClosedHat: return kit_.closedHat;
      case Placed::Kind::OpenHat: return kit_.openHat;
    }
    return kit_.kick;
  }

 private:
  // Rounds the absolute position rather than adding up rounded steps, so each sound is within half
  // a sample of its true place however long the tune is. The result may lie beyond the loop's end;
  // mixing wraps it.
  std::size_t at(double eighths) const { return static_cast<std::size_t>(std::lround(eighths * eighth_)); }
  double seconds(double eighths) const { return eighths * eighth_ / kSampleRate; }

  void addMelody(const std::vector<int>& steps, int bar) {
    std::vector<Note> notes;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (steps[i] >= 0)
        notes.push_back({static_cast<double>(i), 1.0, steps[i]});
      else if (steps[i] == kHold && !notes.empty() &&
               notes.back().start + notes.back().length == static_cast<double>(i))
        notes.back().length += 1.0;
    }
    const double first = static_cast<double>(bar * kEighthsPerBar);
    const double echoDelay = 1.5;  // dotted eighth, in eighths
    for (const Note& note : notes) {
      const double freq = noteFrequency(note.midi);
      // Closing the gate at 90 percent separates repeated notes of the same pitch.
      const double gate = seconds(note.length) * 0.9;
      const std::size_t length = samplesFor(gate + 0.04);
      place({Placed::Kind::Lead, at(first + note.start), length, 0.25f, freq, gate});
      // The echo is a second, separately placed lead note. Near the end of the last phrase it can
      // start past the loop's end and is then heard at the beginning.
      place({Placed::Kind::Lead, at(first + note.start + echoDelay), length, 0.25f * tune_.leadEcho, freq, gate});
    }
  }

  // E2..D#3: low enough to carry the tune, high enough for small speakers.
  static int bassNote(const Chord& chord) { return 40 + (chord.root + 8) % 12; }

  void addBass(const Chord& chord, int bar) {
    // A C chord, for example, has root 0 and gives 40 + 8 = 48.
    const int root = bassNote(chord);
    const int third = root + (chord.minor ? 3 : 4);
    std::array<int, 8> line{};
    double gate = 0.8;
    switch (tune_.bass) {
      case BassStyle::OctaveBounce:
        line = {root, root + 12, root, root + 12, root, root + 12, root, root + 12};
        break;
      case BassStyle::Pumping:
        line = {root, root, root, root, root, root, root, root}, gate = 0.55;
        break;
      case BassStyle::RootFifth:
        line = {root, kRest, root + 7, kRest, root, kRest, root + 7, root + 12};
        break;
      case BassStyle::Walking:
        line = {root, kRest, third, kRest, root + 7, kRest, root + 9, kRest};
        break;
    }
    const double first = static_cast<double>(bar * kEighthsPerBar);
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] < 0) continue;
      // A note with a rest after it may ring through that rest. In RootFifth the first root lasts
      // 2 * 0.8 = 1.6 eighths, while the last note, with no slot after it, lasts 0.8.
      const bool longNote = i + 1 < line.size() && line[i + 1] == kRest;
      const double length = (longNote ? 2.0 : 1.0) * gate;
      // From here `gate` is a time in seconds and hides the outer fraction of the same name, so
      // `length` has to be worked out first.
      const double gate = seconds(length);
      place({Placed::Kind::Bass, at(first + static_cast<double>(i)), samplesFor(gate + 0.02), 0.38f,
             noteFrequency(line[i]), gate});
    }
  }

  void addArpeggio(const Chord& chord, int bar) {
    const int root = 72 + chord.root;
    // The chord's tones from the octave at MIDI 72 upward: C major gives 72, 76, 79 and 84, run
    // through four times in a bar.
    const std::array<int, 4> tones = {root, root + (chord.minor ? 3 : 4), root + 7, root + 12};
    const double first = static_cast<double>(bar * kEighthsPerBar);
    for (int i = 0; i < kSixteenthsPerBar; ++i) {
      const int midi = tones[static_cast<std::size_t>(i % 4)];
      // A blip lasts 0.45 of an eighth and they come every 0.5, so one ends before the next
      // begins.
      const double length = seconds(0.45);
      place({Placed::Kind::Blip, at(first + i * 0.5), samplesFor(length), 0.07f, noteFrequency(midi), length});
    }
  }

  void addDrums(const DrumPattern& pattern, int bar) {
    const double first = static_cast<double>(bar * kEighthsPerBar);
    for (int i = 0; i < kSixteenthsPerBar; ++i) {
      const std::size_t pos = at(first + i * 0.5);
      if (hit(pattern.kick, i)) place({Placed::Kind::Kick, pos, kit_.kick.size(), 0.55f});
      if (hit(pattern.snare, i)) place({Placed::Kind::Snare, pos, kit_.snare.size(), 0.3f});
      if (hit(pattern.hat, i)) {
        // Reading the character directly is in bounds here because hit() has already found a mark
        // at this step.
        const bool open = pattern.hat[i] == 'o';
        place({open ? Placed::Kind::OpenHat : Placed::Kind::ClosedHat, pos,
               open ? kit_.openHat.size() : kit_.closedHat.size(), 0.12f});
      }
    }
  }

  static bool hit(const char* line, int step) {
    // Walks from the start so that a pattern shorter than 16 steps is never read past its
    // terminator; the steps it lacks are silent.
    for (int i = 0; i <= step; ++i) {
      if (line[i] == '\0') return false;
    }
    return line[step] == 'x' || line[step] == 'o';
  }

  void place(const Placed& p) {
    if (p.length > 0) placed_.push_back(p);
  }

  // Kept by reference and read again whenever a lead note is made, so the Tune must outlive the
  // score and any TuneStream that holds it.
  const Tune& tune_;
  // The members from here to kit_ are initialized in this order: length_ is computed from eighth_
  // and bars_, and the constructor body needs the kit's sizes to place drums.
  double eighth_;  // samples per eighth note
  int bars_;
  std::size_t length_;
  DrumKit kit_;
  std::vector<Placed> placed_;
};

}  // namespace

// Makes the complete loop in memory, scaling its peak to kTunePeak at the end, the same target the
// stream's gain aims for.
AudioClip renderTune(const Tune& tune, const char* name) {
  const TuneScore score(tune);
  std::vector<float> loop(score.length(), 0.0f);
  std::vector<float> scratch;
  for (const Placed& p : score.placed()) mixWrapped(loop, score.sound(p, scratch), p.at, p.gain);
  normalizePeak(loop, kTunePeak);
  return makeClip(name, std::move(loop), true);
}

// Gives the file-local TuneScore a name that belongs to TuneStream, so the class can refer to it
// by declaration alone.
struct TuneStream::Score : TuneScore {
  using TuneScore::TuneScore;
};

TuneStream::TuneStream(const Tune& tune) : score_(std::make_unique<Score>(tune)) {}
// The destructor and moves are defaulted here because destroying the owned Score needs its full
// definition. A moved-from stream has no score left and must not be asked for its length or
// samples.
TuneStream::~TuneStream() = default;
TuneStream::TuneStream(TuneStream&&) noexcept = default;
TuneStream& TuneStream::operator=(TuneStream&&) noexcept = default;

std::size_t TuneStream::frameCount() const { return score_->length(); }

void TuneStream::prepare() {
  // Measuring mixes the entire loop, so it is done once and the result kept; later calls return at
  // once.
  if (!gain_) gain_ = measureGain();
}

AudioClip streamTune(const Tune& tune, const char* name) {
  auto stream = std::make_shared<TuneStream>(tune);
  // Pays for the gain measurement while the clip is being made, so that the first render() does
  // not have to.
  stream->prepare();
  AudioClip clip;
  clip.name = name;
  clip.loopable = true;
  clip.stream = std::move(stream);
  return clip;
}

void TuneStream::render(std::size_t from, std::span<float> out) {
  const std::size_t n = frameCount();
  // Without this an empty tune would divide by zero below, and the loop would never advance.
  if (n == 0) {
    std::fill(out.begin(), out.end(), 0.0f);
    return;
  }
  prepare();
  // With a loop of 1000, a request for 300 samples from 2900 starts at 900, takes 100 up to the
  // end, then 200 from 0. A request longer than the loop goes round as often as needed.
  std::size_t at = from % n;
  for (std::size_t done = 0; done < out.size();) {
    const std::size_t count = std::min(out.size() - done, n - at);
    const std::span<float> part = out.subspan(done, count);
    mixRaw(at, part);
    for (float& s : part) s *= *gain_;
    done += count;
    at = 0;
  }
}

// Every sound that reaches into [first, first + out.size()), added in the whole render's order.
void TuneStream::mixRaw(std::size_t first, std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  const std::size_t n = frameCount();
  // Both callers cut their windows at the loop's end, so `last` never exceeds n and the wrapped
  // part can be handled on its own.
  const std::size_t last = first + out.size();
  for (const Placed& p : score_->placed()) {
    const std::size_t start = p.at % n;
    // The sound covers [start, start + length) and, past the end, [start - n, start + length - n).
    const bool wraps = start + p.length > n;
    const bool inMain = start < last && start + p.length > first;
    // `wraps` is tested first so that the unsigned subtraction cannot go below zero.
    const bool inWrap = wraps && start + p.length - n > first;
    if (!inMain && !inWrap) continue;
    // A pitched sound is synthesized in full even if a single sample falls in the window, which is
    // why the overlap tests come before it.
    const std::vector<float>& sound = score_->sound(p, scratch_);
    const auto add = [&](std::size_t soundStart) {  // soundStart: loop index of the sound's first sample
      const std::size_t lo = std::max(first, soundStart);
      const std::size_t hi = std::min(last, soundStart + p.length);
      for (std::size_t j = lo; j < hi; ++j) out[j - first] += sound[j - soundStart] * p.gain;
    };
    if (inWrap) {
      // Only the tail past the end lands here: soundStart is start - n, kept unsigned by offsetting.
      const std::size_t skip = n - start;  // samples before the wrap
      // With n = 1000, a sound at 900 of length 300 has skip = 100, so its samples 100 to 299 land
      // on loop positions 0 to 199.
      const std::size_t hi = std::min(last, p.length - skip);
      for (std::size_t j = first; j < hi; ++j) out[j - first] += sound[j + skip] * p.gain;
    }
    if (inMain) add(start);
  }
}

float TuneStream::measureGain() {
  constexpr std::size_t kBlock = 1u << 17;  // few sounds straddle a block, so few are made twice
  std::vector<float> block(kBlock);
  float current = 0.0f;
  for (std::size_t at = 0; at < frameCount(); at += kBlock) {
    const std::span<float> part(block.data(), std::min(kBlock, frameCount() - at));
    mixRaw(at, part);
    for (float s : part) current = std::max(current, s < 0.0f ? -s : s);
  }
  // A raw peak of 1.6 gives a gain of 0.5. A silent tune keeps a gain of 1 instead of dividing by
  // zero.
  return current > 0.0f ? kTunePeak / current : 1.0f;
}

}  // namespace mopo::audio

#pragma once
// A tiny chiptune sequencer: a lead, an optional arpeggio, a bass line and drums, written as
// text patterns and rendered into a loop. Notes that ring past the end wrap to the start, so
// the loop point is seamless.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace mopo::audio {

enum class BassStyle { OctaveBounce, RootFifth, Pumping, Walking };

// Four bars. Chords: one per bar, like "C G Am F". Melody: eight steps (eighth notes) per bar,
// each a note ("C5", "F#4", "Bb5"), "-" to hold the previous note or "." for a rest.
struct Phrase {
  const char* chords;
  const char* melody;
};

// Sixteen steps (sixteenth notes) per bar; 'x' hits. The hat line may use 'o' for an open hat.
struct DrumPattern {
  const char* kick;
  const char* snare;
  const char* hat;
};

struct Tune {
  double bpm = 120;
  Phrase a;
  Phrase b;
  const char* form = "AABA";  // phrase order; the last bar of each phrase plays the fill
  DrumPattern groove;
  DrumPattern fill;
  BassStyle bass = BassStyle::RootFifth;
  double leadDuty = 0.5;   // pulse width of the lead
  float leadEcho = 0.3f;   // level of the dotted-eighth echo
  bool arpeggio = false;   // quiet sixteenth-note chord arpeggio
  std::uint32_t seed = 1;  // drum noise
};

AudioClip renderTune(const Tune& tune, const char* name);

// A clip whose samples come from a TuneStream of `tune`, prepared here.
AudioClip streamTune(const Tune& tune, const char* name);

// The same loop made a block at a time, for playing a tune without holding it: render() writes the
// very samples renderTune's clip holds from frame `from` on, wrapping past the end. Holds the tune's
// notes and drum kit (a few hundred kB), never the loop. The first render() measures the loop's peak
// in one pass, block by block. One caller at a time.
class TuneStream final : public ClipStream {
 public:
  explicit TuneStream(const Tune& tune);
  ~TuneStream();
  TuneStream(TuneStream&&) noexcept;
  TuneStream& operator=(TuneStream&&) noexcept;

  std::size_t frameCount() const override;  // mono frames in one pass of the loop
  void render(std::size_t from, std::span<float> out) override;
  // Measures the peak now (a pass over the whole loop), so the first render() is quick.
  void prepare();

 private:
  struct Score;
  void mixRaw(std::size_t first, std::span<float> out);
  float measureGain();

  std::unique_ptr<Score> score_;
  std::optional<float> gain_;
  std::vector<float> scratch_;
};

}  // namespace mopo::audio

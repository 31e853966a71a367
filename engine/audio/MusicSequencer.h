#pragma once
// A tiny chiptune sequencer: a lead, an optional arpeggio, a bass line and drums, written as
// text patterns and rendered into a loop. Notes that ring past the end wrap to the start, so
// the loop point is seamless.
#include <cstdint>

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

}  // namespace mopo::audio

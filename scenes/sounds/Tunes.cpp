/*
 * Holds the music loops as constant data and turns an index into a streamed clip. Each tune has an
 * A and a B section, played in the order its form gives, over a drum groove with a separate fill.
 * In the data a section pairs four chords with four groups of eight melody marks, and a groove or
 * fill row has sixteen marks, so keep those counts when editing. synthesizeMusic takes the score
 * from tune() and the clip's name from kAll, wrapping the index the same way for both.
 */
#include "scenes/sounds/Tunes.h"

#include <array>
#include <string>

#include "scenes/sounds/GameSounds.h"

namespace mopo::sounds {

using namespace audio;

namespace {

// Sunny and bouncy, C major.
constexpr Tune kSunnyRide{
    .bpm = 140,
    .a = {"C G Am F",
          "E5 - G5 E5 C6 - G5 -   D5 - G5 - B5 - A5 G5   A5 - E5 - C6 - B5 A5   F5 - A5 - G5 - . ."},
    .b = {"F G C G", "A5 - C6 - A5 - F5 -   G5 - B5 - D6 - B5 -   C6 - G5 - E5 - G5 -   F5 - E5 - D5 - - -"},
    .form = "AABA",
    .groove = {"x.......x.x.....", "....x.......x...", "x.x.x.x.x.x.x.x."},
    .fill = {"x.......x.x.....", "....x.......xxxx", "x.x.x.x.x.x....."},
    .bass = BassStyle::OctaveBounce,
    .leadDuty = 0.5,
    .leadEcho = 0.3f,
    .arpeggio = false,
    .seed = 1,
};

// Driving and fast, G major.
constexpr Tune kTurboTown{
    .bpm = 160,
    .a = {"G C D C",
          "G5 G5 . G5 B5 - D6 -   E6 - D6 - C6 - B5 -   A5 A5 . A5 F#5 - A5 -   G5 - E5 - G5 - - -"},
    .b = {"Em C D D",
          "B5 - G5 - E5 - G5 B5   C6 - B5 - A5 - G5 -   F#5 - A5 - D6 - C6 -   B5 - A5 - F#5 - D5 -"},
    .form = "AABA",
    .groove = {"x...x...x...x...", "....x.......x...", "..x...x...x...x."},
    .fill = {"x...x...x...x...", "....x.......x.xx", "..x...x...x.o..."},
    .bass = BassStyle::Pumping,
    .leadDuty = 0.25,
    .leadEcho = 0.2f,
    .arpeggio = true,
    .seed = 2,
};

// Easy-going parade, F major.
constexpr Tune kCoinParade{
    .bpm = 120,
    .a = {"F Dm Gm C",
          "C5 F5 A5 C6 - A5 F5 -   D5 F5 A5 D6 - A5 F5 -   G5 - Bb5 - A5 - G5 -   E5 - G5 - C6 - - -"},
    .b = {"Bb C Am C",
          "D6 - C6 - Bb5 - F5 -   E5 - G5 - C6 - E6 -   C6 - A5 - E5 - A5 -   G5 - - - E5 - G5 -"},
    .form = "AABA",
    .groove = {"x.....x.x.......", "....x.......x...", "x.xxx.xxx.xxx.xx"},
    .fill = {"x.....x.x.......", "....x.....x.x.xx", "x.xxx.xxx.x....."},
    .bass = BassStyle::Walking,
    .leadDuty = 0.125,
    .leadEcho = 0.35f,
    .arpeggio = false,
    .seed = 3,
};

// Hoppy syncopation, D major.
constexpr Tune kHillHop{
    .bpm = 150,
    .a = {"D F#m G A",
          "F#5 - A5 F#5 - D5 A5 -   C#6 - A5 F#5 - A5 C#6 -   B5 - D6 B5 - G5 B5 -   A5 - E5 - C#5 - E5 -"},
    .b = {"G A Bm A",
          "G5 - B5 - D6 - B5 -   A5 - C#6 - E6 - C#6 -   D6 - B5 - F#5 - B5 -   A5 - G5 - F#5 - E5 -"},
    .form = "AABA",
    .groove = {"x..x..x...x.....", "....x.......x...", "x.x.x.x.x.x.x.x."},
    .fill = {"x..x..x...x.....", "....x...x.x.x.x.", "x.x.x.x.o......."},
    .bass = BassStyle::RootFifth,
    .leadDuty = 0.5,
    .leadEcho = 0.25f,
    .arpeggio = true,
    .seed = 4,
};

// A little march, A major.
constexpr Tune kParcelMarch{
    .bpm = 130,
    .a = {"A D A E",
          "C#6 - B5 A5 - E5 - -   F#5 - A5 - D6 - C#6 B5   C#6 - E6 - C#6 - A5 -   B5 - G#5 - E5 - - -"},
    .b = {"F#m D E A",
          "A5 - F#5 - C#6 - A5 -   F#5 - A5 - D6 - F#6 -   E6 - D6 - C#6 - B5 -   A5 - - - E5 - - -"},
    .form = "AABA",
    .groove = {"x...x...x...x...", "..x...x...x...x.", "xxxxxxxxxxxxxxxx"},
    .fill = {"x...x...x...x...", "..x...x...xxxxxx", "xxxxxxxxxxxx...."},
    .bass = BassStyle::OctaveBounce,
    .leadDuty = 0.25,
    .leadEcho = 0.3f,
    .arpeggio = false,
    .seed = 5,
};

// The order is tied to the kMusic names in kAll: entry 0 plays as "music1", entry 4 as "music5".
// Reordering one list alone puts tunes under the wrong names. If kMusicCount grows without a new
// entry here, the last slot is a null pointer that tune() would dereference.
constexpr std::array<const Tune*, kMusicCount> kTunes = {&kSunnyRide, &kTurboTown, &kCoinParade, &kHillHop,
                                                         &kParcelMarch};

}  // namespace

// Wraps instead of failing: index 7 gives 7 % 5 = 2, which is kCoinParade. The tunes are constants
// with static storage, so the reference stays valid for the whole run.
const Tune& tune(std::size_t index) {
  return *kTunes[index % kTunes.size()];
}

AudioClip synthesizeMusic(std::size_t index) {
  // The remainder is taken before the sum, so index 7 reads kAll[15 + 2], "music3", matching the
  // tune picked below. The copy into a string is there because a string_view does not promise the
  // terminating zero that c_str() provides.
  const std::string name(kAll[kEffectCount + index % kMusicCount]);
  return streamTune(tune(index), name.c_str());
}

}  // namespace mopo::sounds

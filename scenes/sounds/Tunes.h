#pragma once
// The game's five music loops.
#include <cstddef>

#include "engine/audio/AudioClip.h"
#include "engine/audio/MusicSequencer.h"

namespace mopo::sounds {

const audio::Tune& tune(std::size_t index);  // 0 .. kMusicCount - 1
// Streamed: the clip makes its samples as it plays and never holds the loop.
audio::AudioClip synthesizeMusic(std::size_t index);

}  // namespace mopo::sounds

#pragma once
// The game's five music loops.
#include <cstddef>

#include "engine/audio/AudioClip.h"
#include "engine/audio/MusicSequencer.h"

namespace mopo::audio {

const Tune& tune(std::size_t index);  // 0 .. kMusicCount - 1
AudioClip synthesizeMusic(std::size_t index);

}  // namespace mopo::audio

#pragma once
// Writes a clip as a 16-bit PCM WAV file, for listening to and checking the synthesised sounds.
#include <string>

#include "engine/audio/AudioClip.h"

namespace mopo::audio {

bool writeWav(const AudioClip& clip, const std::string& path);

}  // namespace mopo::audio

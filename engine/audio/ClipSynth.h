#pragma once
// Builds any of the game's clips from its id. Pure and deterministic: the same id always gives
// the same samples.
#include <array>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipId.h"

namespace mopo::audio {

AudioClip synthesizeClip(ClipId id);

// Every sound effect at once (music slots left empty), sharing work between related clips.
std::array<AudioClip, kClipCount> synthesizeEffects();

}  // namespace mopo::audio

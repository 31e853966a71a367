#pragma once
// Recipes for every sound effect of the game. Each call builds its clip from scratch, the same way
// every time.
#include "engine/audio/AudioClip.h"

namespace mopo::sounds::effects {

using audio::AudioClip;

// Loopable motor drone made for source pitch 0.3 .. 3: harmonics stay below ~7 kHz so the
// top pitch does not alias, and the loop holds a whole number of firing cycles.
AudioClip engineTone();
AudioClip wind();  // loopable gusty noise
AudioClip coin1();
AudioClip coin2();
AudioClip coin3();
AudioClip medalChime();
AudioClip stomp();
AudioClip drill();  // loopable
AudioClip cashRegister();
AudioClip turboBlowOff();
AudioClip sirenNear();                      // loopable wail
AudioClip sirenFar();                       // same wail, muffled, with a slap-back echo and much quieter
AudioClip sirenFar(const AudioClip& near);  // the same, reusing an already made near siren
AudioClip landingThump();
AudioClip packetBump();
AudioClip buttonClick();

}  // namespace mopo::sounds::effects

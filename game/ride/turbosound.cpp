/*
 * Sets the pitch and volume of the audio source on its own object from how long the bike's
 * throttle has been held. start() and resettt() both launch findparts(), which looks the bike up a
 * second later and then sets ready. Until that happens fixedUpdate() returns at once; afterwards
 * it updates the counter and derives both sound values from it.
 */
#include "game/ride/turbosound.h"

#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/RefFields.h"
#include "engine/core/Scene.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/RideNames.h"

namespace mopo {

namespace {
const Name kBike(ridenames::mopo);
}  // namespace

const TypeInfo& turbosound::staticType() {
  static const TypeInfo t =
      TypeBuilder<turbosound>("turbosound")
          .op("resettt", &turbosound::resettt)
          .routine("findparts", &turbosound::findparts)
          .field("moponumero", &turbosound::moponumero)
          .field("toimii", &turbosound::toimii)
          .field("pitch", &turbosound::pitch)
          .field("volume", &turbosound::volume)
          .field("laskuri", &turbosound::laskuri)
          .field("ready", &turbosound::ready)
          .readonly("kaasupolin", [](const turbosound& s) { return Value(refName(s.kaasupolin)); })
          .readonly("turboneedle", [](const turbosound& s) { return Value(refName(s.turboneedle)); })
          .readonly("turboneedle3d", [](const turbosound& s) { return Value(refName(s.turboneedle3d)); })
          .readonly("sound3", [](const turbosound& s) { return Value(refName(s.sound3)); })
          .build();
  return t;
}

void turbosound::start() {
  src_ = gameObject().getComponent<AudioSourceComponent>();
  toimii = 1;
  startRoutine(findparts());
}

// Clearing ready pauses fixedUpdate(), so the counter, pitch and volume keep their last values
// until a search has finished.
void turbosound::resettt() {
  ready = 0;
  startRoutine(findparts());
}

Routine turbosound::findparts() {
  co_await wait(1.f);
  kaasupolin = scene().find(kBike);
  car_ = kaasupolin ? kaasupolin->getComponent<MobileCarController>() : nullptr;
  // Set even when no bike was found. car_ is then null, and fixedUpdate() goes on writing the
  // sound from an unchanged count.
  ready = 1;
}

void turbosound::fixedUpdate() {
  if (toimii != 1 || ready != 1) return;
  // 1. Count the steps the throttle is held; a bike that is gone leaves the count alone.
  if (car_) {
    if (car_->_input.x > 0) {
      if (laskuri != 100) laskuri += 1;
    } else {
      laskuri = 0;
    }
  }
  // 2. The whistle follows the count.
  pitch = 0.005f * static_cast<float>(laskuri) + 0.5f;
  // Count 0 gives pitch 0.5 and volume 0.2, count 50 gives 0.75 and 0.5, and count 100 gives 1.0
  // and 0.8.
  volume = 0.006f * static_cast<float>(laskuri) + 0.2f;
  if (src_) {
    src_->setPitch(pitch);
    src_->setVolume(volume);
  }
}

}  // namespace mopo

/*
 * Drives the effects, tweens, sounds and read-outs of one scene through references set from
 * outside. start() resolves the clip handles and begins the repeating round, which calls the same
 * play methods that buttons can be bound to. update() chains the second half of the fade, moves
 * the bar and the scroll handle, and writes the overlay text anew each frame. References are
 * tested before use, so a part that was not wired in is skipped.
 */
#include "scenes/showcase/ShowcaseDirector.h"

#include <cstdio>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/fx/Animation.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "scenes/showcase/ScreenFade.h"

namespace mopo {
namespace {

// These must equal the names the scene builder gives its animation clips.
const Name kPulse("Pulse");
const Name kFadeOut("Out");
const Name kFadeIn("In");
const Name kDrift("Drift");
const Name kFlip("Flip");

// Entry i labels the sound at index i of sounds::kAll, so reordering that list means reordering
// this one. The size comes from kAll: too many labels fail to compile, too few leave null pointers
// at the end.
constexpr std::array<const char*, sounds::kAll.size()> kLabels = {
    "Engine", "Wind",       "Coin 1",    "Coin 2",  "Coin 3", "Medal",  "Stomp",  "Drill",  "Cash",   "Turbo",
    "Siren",  "Siren far",  "Landing",   "Packet",  "Click",  "Tune 1", "Tune 2", "Tune 3", "Tune 4", "Tune 5",
};

}  // namespace

const TypeInfo& ShowcaseDirector::staticType() {
  static const TypeInfo info = TypeBuilder<ShowcaseDirector>("ShowcaseDirector")
                                   .field("cycleSeconds", &ShowcaseDirector::cycleSeconds)
                                   .field("scrollTrackHeight", &ShowcaseDirector::scrollTrackHeight)
                                   .readonly("lastSound", [](const ShowcaseDirector& d) { return Value{d.lastSound()}; })
                                   .op("playDust", &ShowcaseDirector::playDust)
                                   .op("toggleDirt", &ShowcaseDirector::toggleDirt)
                                   .op("playRays", &ShowcaseDirector::playRays)
                                   .op("playConfetti", &ShowcaseDirector::playConfetti)
                                   .op("playPulse", &ShowcaseDirector::playPulse)
                                   .op("playFade", &ShowcaseDirector::playFade)
                                   .op("playSlide", &ShowcaseDirector::playSlide)
                                   .op("playSpin", &ShowcaseDirector::playSpin)
                                   .op("fadeScreen", &ShowcaseDirector::fadeScreen)
                                   .op("playSound", &ShowcaseDirector::playSound)
                                   .op("showOff", &ShowcaseDirector::showOff)
                                   .build();
  return info;
}

const char* ShowcaseDirector::buttonLabel(std::size_t index) {
  return index < kLabels.size() ? kLabels[index] : "?";
}

void ShowcaseDirector::start() {
  clips_ = engine().services().get<audio::ClipLibrary>();
  if (!clips_) log::warning("showcase: no clip library, the sound buttons stay silent");
  else
    for (std::size_t i = 0; i < sounds::kAll.size(); ++i) clipHandles_[i] = clips_->find(sounds::kAll[i]);
  // Neither the dirt spray nor the slide is part of showOff(), so both are started here.
  if (dirt) dirt->play();
  if (slide) slide->play(kDrift);
  invokeRepeating(&ShowcaseDirector::showOff, 0.f, cycleSeconds);
}

// One round: the one-shot effects and tweens, so whenever a frame is taken something is in flight.
void ShowcaseDirector::showOff() {
  playDust();
  playPulse();
  // Rounds 0, 2, 4 throw confetti and rounds 1, 3, 5 spin, so at the default 2.5 s cycle each of
  // the two returns every 5 s.
  if (round_ % 2 == 0) playConfetti();
  if (round_ % 2 == 1) playSpin();
  playRays();
  playFade();
  ++round_;
}

void ShowcaseDirector::playDust() {
  if (dust) dust->play();
}

void ShowcaseDirector::toggleDirt() {
  if (!dirt) return;
  if (dirt->isEmitting())
    dirt->stop();
  else
    dirt->play();
}

void ShowcaseDirector::playRays() {
  if (rays) rays->play();
}

void ShowcaseDirector::playConfetti() {
  if (confetti) confetti->play();
}

void ShowcaseDirector::playPulse() {
  if (pulse) pulse->play(kPulse);
}

// Once "Out" has stopped, update() starts "In"; that makes "In" the current clip, so the test
// there fails until the next playFade().
void ShowcaseDirector::playFade() {
  if (fade) fade->play(kFadeOut);  // update() brings it back in
}

void ShowcaseDirector::playSlide() {
  if (slide) slide->play(kDrift);
}

void ShowcaseDirector::playSpin() {
  if (spin) spin->play(kFlip);
}

void ShowcaseDirector::fadeScreen() {
  if (screenFade) screenFade->fadeOutIn();
}

void ShowcaseDirector::playSound(int clip) {
  // Tested while still signed: after the cast to size_t a negative number would be a huge index.
  if (clip < 0 || clip >= static_cast<int>(sounds::kAll.size())) {
    log::warning("showcase: no clip number " + std::to_string(clip));
    return;
  }
  const auto index = static_cast<std::size_t>(clip);
  // Set before the check for library and speaker, so the read-out follows the tap even when
  // nothing can be heard.
  lastSound_ = buttonLabel(index);
  if (nowPlaying) nowPlaying->text = "Playing: " + lastSound_;
  if (!clips_ || !speaker) return;
  // One clip at a time: a new tap cuts the last one, so tunes never pile up.
  speaker->setClip(&clips_->clip(clipHandles_[index]));
  speaker->setLoop(false);
  speaker->play();
}

void ShowcaseDirector::update() {
  // The fade tween goes out and comes back in.
  if (fade && !fade->isPlaying() && fade->currentClip() == kFadeOut) fade->play(kFadeIn);

  // A bar that fills and empties, to show the fill amount moving.
  if (boostBar) {
    // Takes the fraction of a 4 s cycle and folds it into a triangle: at 1 s phase is 0.25, level
    // 0.5 and the fill 0.56; at 2 s the bar is full, at 4 s back at 0.12.
    float phase = static_cast<float>(time().time / 4.0);
    phase -= static_cast<float>(static_cast<int>(phase));
    float level = phase < 0.5f ? phase * 2.f : 2.f - phase * 2.f;
    boostBar->setFillAmount(0.12f + 0.88f * level);
  }

  // The scroll indicator follows the list: at the top when the list shows its top.
  if (soundList && scrollHandle) {
    Vec3 p = scrollHandle->gameObject().localPosition();
    // Measured from the track's centre: position 1 gives plus half the travel, position 0 minus
    // half.
    p.y = (soundList->scrollPosition() - 0.5f) * scrollTrackHeight;
    scrollHandle->gameObject().setLocalPosition(p);
  }

  if (overlay) {
    int particles = 0;
    for (const Ref<ParticleSystem>* p : {&dust, &dirt, &rays, &confetti})
      if (*p) particles += (*p)->particleCount();
    char line[96];
    std::snprintf(line, sizeof line, "frame %lld   particles %d", static_cast<long long>(time().frameCount), particles);
    TextStyle style;
    style.size = 18;
    style.align = HAlign::Left;
    style.color = Color::rgb(0xFFFFFF, 0.9f);
    style.outline = true;
    overlay->text({-630, 346}, line, style);
    style.align = HAlign::Right;
    overlay->text({630, 346}, "overlay: immediate-mode text", style);
  }
}

}  // namespace mopo

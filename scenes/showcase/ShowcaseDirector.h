#pragma once
// Runs the showcase scene: the buttons' operations (replay an effect or a tween, dip the screen, play a
// synthesised clip), a repeating show-off cycle so a still frame has every effect in flight, and the
// per-frame read-outs (overlay lines, the animated bar, the scroll indicator). The scene builder hands
// it every object it drives; it looks nothing up by name.
#include <array>
#include <string>

#include "engine/audio/ClipLibrary.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "scenes/sounds/GameSounds.h"

namespace mopo {

class Animation;
class AudioSourceComponent;
class ParticleSystem;
class ScreenFade;
namespace audio {
class ClipLibrary;
}
namespace ui {
class Image;
class Overlay;
class ScrollView;
class Text;
}  // namespace ui

class ShowcaseDirector : public Component {
  MOPO_COMPONENT(ShowcaseDirector)
 public:
  // What the scene builder wires in.
  Ref<ParticleSystem> dust, dirt, rays, confetti;
  Ref<Animation> pulse, fade, slide, spin;
  Ref<ScreenFade> screenFade;
  Ref<AudioSourceComponent> speaker;
  Ref<ui::Overlay> overlay;
  Ref<ui::Text> nowPlaying;
  Ref<ui::Image> boostBar;
  Ref<ui::ScrollView> soundList;
  Ref<ui::Image> scrollHandle;
  float scrollTrackHeight = 0.f;  // canvas units the handle travels

  // Seconds between rounds of the show-off cycle.
  float cycleSeconds = 2.5f;

  // Button operations.
  void playDust();
  void toggleDirt();
  void playRays();
  void playConfetti();
  void playPulse();
  void playFade();
  void playSlide();
  void playSpin();
  void fadeScreen();
  // A clip by its index in sounds::kAll.
  void playSound(int clip);

  void start() override;
  void update() override;

  // The label of the clip played last; empty before any.
  const std::string& lastSound() const { return lastSound_; }

  // The name shown on a clip's button.
  static const char* buttonLabel(std::size_t index);

 private:
  void showOff();

  audio::ClipLibrary* clips_ = nullptr;
  std::array<audio::ClipHandle, sounds::kAll.size()> clipHandles_;  // resolved at start
  int round_ = 0;
  std::string lastSound_;
};

}  // namespace mopo

#pragma once
// A small garage-like scene for the sound settings: "musat" (audio source with the scene's own tune and
// the music player), a music toggle button with its label on child 0, and "Main Camera". Built anew on
// every load, so each load is one scene start of the music rotation.
#include <gtest/gtest.h>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "game/garage/musat.h"
#include "game/garage/mutesound.h"
#include "scenes/GameRuntime.h"
#include "scenes/sounds/GameSounds.h"

namespace mopo::test {

class SoundSettingsScene {
 public:
  static constexpr int kIndex = 62;
  // Short stand-ins keep the tests quick; the rotation does not care what the tunes sound like.
  static constexpr std::string_view kSceneTune = sounds::kWind;
  static constexpr std::string_view kTunes[4] = {sounds::kCoin1, sounds::kCoin2, sounds::kCoin3,
                                              sounds::kMedalChime};

  int onrata = 1;

  SoundSettingsScene() {
    runtime.engine().registerScene(kIndex, "sound-settings-test", [this](Scene& s) { build(s); });
  }
  ~SoundSettingsScene() { runtime.engine().unloadScene(); }

  // Loads the scene and runs its first frame (every start).
  void load() {
    ASSERT_TRUE(runtime.engine().loadSceneNow(kIndex));
    runtime.frames(1);
  }
  Scene& scene() { return *runtime.engine().scene(); }
  const audio::AudioClip& clip(std::string_view id) { return runtime.clips().clip(id); }
  AudioSourceComponent& source() { return *scene().find("musat")->getComponent<AudioSourceComponent>(); }
  musat& player() { return *scene().find("musat")->getComponent<musat>(); }
  mutesound& toggle() { return *scene().find("musictoggle")->getComponent<mutesound>(); }
  std::string toggleLabel() { return scene().find("musictoggle")->child(0)->getComponent<ui::Text>()->text; }
  bool pressToggle() { return runtime.uiInput().clickElement(*scene().find("musictoggle")); }

  GameRuntime runtime;

 private:
  void build(Scene& s) {
    GameObject& cam = s.createObject("Main Camera");
    cam.setPosition({0, 0, -10});
    cam.addComponent<Camera>();

    GameObject& music = s.createObject("musat");
    auto& src = music.addComponent<AudioSourceComponent>();
    src.setClip(&clip(kSceneTune));
    src.setLoop(true);
    auto& m = music.addComponent<musat>();
    m.musa1 = &clip(kTunes[0]);
    m.musa2 = &clip(kTunes[1]);
    m.musa3 = &clip(kTunes[2]);
    m.musa4 = &clip(kTunes[3]);

    GameObject& canvas = ui::makeCanvas(s);
    GameObject& button = s.createObject("musictoggle", &canvas);
    button.addComponent<ui::Button>().size = {300, 80};
    GameObject& label = s.createObject("label", &button);
    label.addComponent<ui::Text>("", 32.f).size = {300, 80};
    auto& t = button.addComponent<mutesound>();
    t.onrata = onrata;
    button.getComponent<ui::Button>()->onClick.bind(button, "changevoice");
  }
};

}  // namespace mopo::test

#pragma once
// A running game (GameRuntime) with a small stand-in for the garage: "Main Camera" with its camera,
// sound source and `dailybonus`, the labels "coins" and "coins2", and the hidden calendar
// "dailybonusmenu" with "daybutton1" to "daybutton8", each a disabled button whose click runs its
// `clickmee`. The device clock is a SettableClock; a date source is optional.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/fx/Animation.h"
#include "engine/net/HttpGet.h"
#include "engine/platform/DeviceClock.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "game/garage/DateSourceConfig.h"
#include "game/garage/Panels.h"
#include "game/garage/dailybonus.h"
#include "game/garage/dailybonusbutton.h"
#include "scenes/GameRuntime.h"
#include "scenes/sounds/GameSounds.h"

namespace mopo::test {

// Hears the coin sounds that the day buttons ask "Main Camera" for, with the game time of each.
class CoinSoundProbe : public Component {
  MOPO_COMPONENT(CoinSoundProbe)
 public:
  std::vector<std::pair<int, double>> heard;
  void soita1() { heard.emplace_back(1, time().time); }
  void soita2() { heard.emplace_back(2, time().time); }
  void soita3() { heard.emplace_back(3, time().time); }
};

inline const TypeInfo& CoinSoundProbe::staticType() {
  static const TypeInfo t = TypeBuilder<CoinSoundProbe>("CoinSoundProbe")
                                .op("soita1", &CoinSoundProbe::soita1)
                                .op("soita2", &CoinSoundProbe::soita2)
                                .op("soita3", &CoinSoundProbe::soita3)
                                .build();
  return t;
}

class DailyBonusScene {
 public:
  static constexpr int kScene = 43;  // an index no real scene uses
  static constexpr Color kOwnSky = Color::rgb(0x3C78B4);

  // Day 5, a Wednesday, 10:59:59.
  DailyBonusScene() : clock(ClockReading{2026, 12, 5, Weekday::Wednesday, 10, 59, 59}) {
    engine().services().provide<DeviceClock>(&clock);
    engine().registerScene(kScene, "dailybonus-test", [this](Scene& s) { build(s); });
  }

  // Offers a date source at this address, through a real HTTP client.
  void useDateSource(const std::string& url, float timeoutSeconds = net::HttpGet::kDefaultTimeoutSeconds) {
    if (!http) http = std::make_unique<net::HttpGet>(engine());
    http->timeoutSeconds = timeoutSeconds;
    config.url = url;
    engine().services().provide(http.get());
    engine().services().provide(&config);
  }

  // One garage start: the scene loads, the date answer arrives (real time, bounded), then enough game
  // time passes for the day check to end.
  void visit() {
    ASSERT_TRUE(engine().loadSceneNow(kScene));
    finishVisit();
  }
  void finishVisit() {
    runtime.frames(1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (http && http->pending() > 0 && std::chrono::steady_clock::now() < until) {
      runtime.frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    runtime.frames(30);
  }

  Engine& engine() { return runtime.engine(); }
  Scene& scene() { return *engine().scene(); }
  ProfileStore& profile() { return runtime.profile(); }
  GameObject& object(const char* name) {
    GameObject* o = scene().find(Name(name));
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  dailybonus& bonus() { return *object("Main Camera").getComponent<dailybonus>(); }
  GameObject& dayObject(int n) { return object(("daybutton" + std::to_string(n)).c_str()); }
  dailybonusbutton& day(int n) { return *dayObject(n).getComponent<dailybonusbutton>(); }
  bool enabled(int n) { return dayObject(n).getComponent<ui::Button>()->interactable; }
  std::string label(const char* name) { return object(name).getComponent<ui::Text>()->text; }
  bool menuShown() { return object("dailybonusmenu").localPosition() == kPanelShown; }
  Color sky() { return object("Main Camera").getComponent<Camera>()->backgroundColor; }
  // The day buttons now pulsing, by number.
  std::vector<int> pulsing() {
    std::vector<int> out;
    for (int n = 1; n <= 8; ++n)
      if (day(n).toimii == 1) out.push_back(n);
    return out;
  }

  SettableClock clock;
  GameRuntime runtime;
  DateSourceConfig config;
  std::unique_ptr<net::HttpGet> http;

 private:
  void build(Scene& s) {
    GameObject& cam = s.createObject("Main Camera");
    cam.addComponent<Camera>().backgroundColor = kOwnSky;
    cam.addComponent<AudioSourceComponent>();
    auto& bonus = cam.addComponent<dailybonus>();
    bonus.coinsound1 = &runtime.clips().clip(sounds::kCoin1);
    bonus.coinsound2 = &runtime.clips().clip(sounds::kCoin2);
    bonus.coinsound3 = &runtime.clips().clip(sounds::kCoin3);
    cam.addComponent<CoinSoundProbe>();

    GameObject& canvas = ui::makeCanvas(s);
    GameObject& coins = ui::makeLabel(canvas, "coins", "", {300, 60}, 40, {-400, 320});
    coins.addComponent<Animation>().addClip(AnimationClip::scalePulse("Bump", 0.3f, 1.3f));
    ui::makeLabel(canvas, "coins2", "", {300, 60}, 40, {400, 320});
    GameObject& menu = ui::makePanel(canvas, "dailybonusmenu", {1100, 300}, kPanelHidden);
    for (int n = 1; n <= 8; ++n) {
      GameObject& b = ui::makeButton(menu, "daybutton" + std::to_string(n), "Day " + std::to_string(n),
                                     {100, 100}, {-437.5f + 125.f * static_cast<float>(n - 1), 0});
      auto* button = b.getComponent<ui::Button>();
      button->interactable = false;
      button->onClick.bind(b, Name("clickmee"));
      b.addComponent<dailybonusbutton>();
    }
  }
};

}  // namespace mopo::test

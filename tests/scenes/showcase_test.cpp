// The showcase scene as a player opens it: screenshots checked at chosen pixels, the full-screen fade
// on a screenshot, and every button driving the effect, tween or sound it names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/fx/Animation.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Image.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInput.h"
#include "scenes/GameRuntime.h"
#include "scenes/showcase/ScreenFade.h"
#include "scenes/showcase/ShowcaseDirector.h"
#include "scenes/showcase/ShowcaseScene.h"
#include "scenes/sounds/GameSounds.h"

namespace mopo {
namespace {

// Places in a 1280x720 shot, chosen away from moving things: open sky, the ground, the fuel bar
// (filled to 65%), the half-filled star, and the two buttons side by side.
struct Spot {
  int x, y;
};
constexpr Spot kSky{390, 100};
constexpr Spot kEarth{345, 620};
constexpr Spot kFuelFilled{200, 207};
constexpr Spot kFuelEmpty{290, 207};
constexpr Spot kStarFilledHalf{160, 299};
constexpr Spot kStarEmptyHalf{190, 299};
constexpr Spot kEnabledButton{45, 352};
constexpr Spot kDisabledButton{195, 352};

constexpr Rgba8 kSkyColour{0x7C, 0xC3, 0xEE, 255};
constexpr Rgba8 kEarthColour{0x95, 0x5A, 0x30, 255};
constexpr Rgba8 kFuelColour{0x5F, 0xC2, 0x3E, 255};

bool near(Rgba8 a, Rgba8 b, int tolerance = 4) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
std::string str(Rgba8 p) {
  return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," + std::to_string(p.a) + ")";
}
int brightness(Rgba8 p) { return p.r + p.g + p.b; }

class ShowcaseTest : public ::testing::Test {
 protected:
  ShowcaseTest() {
    EXPECT_TRUE(game.loadScene(kShowcaseSceneName));
    scene = game.engine().scene();
    director = object("Showcase");
  }

  GameObject* object(const char* name) {
    GameObject* o = scene->find(name);
    EXPECT_NE(o, nullptr) << name;
    return o;
  }
  template <class T>
  T& component(const char* name) {
    GameObject* o = object(name);
    T* c = o ? o->getComponent<T>() : nullptr;
    if (!c) throw std::runtime_error(std::string("no such component on ") + name);
    return *c;
  }
  Image screenshot(const std::string& file) {
    // ctest runs tests side by side: a shared file name lets one test read another's picture.
    std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_" + file;
    EXPECT_TRUE(renderScreenshot(game.engine(), path, 1280, 720));
    std::optional<Image> image = Image::loadPng(path);
    EXPECT_TRUE(image.has_value());
    return image ? *image : Image(1280, 720);
  }
  static Rgba8 at(const Image& image, Spot s) { return image.pixel(s.x, s.y); }
  bool click(const char* name) {
    GameObject* o = object(name);
    return o && game.uiInput().clickElement(*o);
  }

  GameRuntime game;
  Scene* scene = nullptr;
  GameObject* director = nullptr;
};

TEST_F(ShowcaseTest, IsRegisteredByNameAndIndex) {
  EXPECT_EQ(game.engine().sceneIndex("showcase"), kShowcaseSceneIndex);
}

TEST_F(ShowcaseTest, ScreenshotShowsTheWorldAndTheWidgetsWhereTheyBelong) {
  game.frames(45);
  Image shot = screenshot("mopo_showcase.png");
  ASSERT_EQ(shot.width(), 1280);
  ASSERT_EQ(shot.height(), 720);

  EXPECT_TRUE(near(at(shot, kSky), kSkyColour)) << str(at(shot, kSky));
  EXPECT_TRUE(near(at(shot, kEarth), kEarthColour)) << str(at(shot, kEarth));
  EXPECT_EQ(at(shot, kSky).a, 255) << "a screenshot is opaque even under translucent panels";
  EXPECT_EQ(at(shot, kFuelEmpty).a, 255);

  // The fuel bar is filled on the left only.
  EXPECT_TRUE(near(at(shot, kFuelFilled), kFuelColour)) << str(at(shot, kFuelFilled));
  EXPECT_LT(brightness(at(shot, kFuelEmpty)), 200) << str(at(shot, kFuelEmpty));

  // Half a gold star over an empty one: gold on the left, dark on the right.
  Rgba8 gold = at(shot, kStarFilledHalf), empty = at(shot, kStarEmptyHalf);
  EXPECT_GT(gold.r, 200) << str(gold);
  EXPECT_GT(gold.r, gold.b + 120) << str(gold);
  EXPECT_LT(brightness(empty), 300) << str(empty);

  // The disabled button is the enabled one, dimmed.
  Rgba8 on = at(shot, kEnabledButton), off = at(shot, kDisabledButton);
  EXPECT_GT(on.r, 200) << str(on);
  EXPECT_GT(on.r, on.b + 60) << "orange " << str(on);
  EXPECT_LT(brightness(off) * 10, brightness(on) * 7) << str(on) << " vs " << str(off);
}

TEST_F(ShowcaseTest, FadePassBlendsTheWorldTowardsTheFadeColourButNotTheUi) {
  game.frames(45);
  auto& fade = component<ScreenFade>("Main Camera");
  const Color c = fade.color;
  const Rgba8 fadeColour{static_cast<std::uint8_t>(c.r * 255 + 0.5f), static_cast<std::uint8_t>(c.g * 255 + 0.5f),
                         static_cast<std::uint8_t>(c.b * 255 + 0.5f), 255};
  auto mix = [&](float opacity) {
    auto m = [&](std::uint8_t scene, std::uint8_t colour) {
      return static_cast<std::uint8_t>(scene * opacity + colour * (1.f - opacity) + 0.5f);
    };
    return Rgba8{m(kSkyColour.r, fadeColour.r), m(kSkyColour.g, fadeColour.g), m(kSkyColour.b, fadeColour.b), 255};
  };
  for (float opacity : {1.f, 0.5f, 0.f}) {
    fade.opacity = opacity;
    Image shot = screenshot("mopo_showcase_fade.png");
    EXPECT_TRUE(near(at(shot, kSky), mix(opacity))) << "opacity " << opacity << ": " << str(at(shot, kSky));
    EXPECT_TRUE(near(at(shot, kFuelFilled), kFuelColour)) << "opacity " << opacity << ": the UI is drawn after the pass";
  }
}

TEST_F(ShowcaseTest, FadeScreenButtonDipsToTheColourAndBack) {
  game.frames(1);
  auto& fade = component<ScreenFade>("Main Camera");
  ASSERT_TRUE(click("FadeScreen"));
  game.frames(36);  // halfway through the 1.2 s dip
  EXPECT_LT(fade.opacity, 0.05f);
  EXPECT_TRUE(fade.isFading());
  game.frames(40);
  EXPECT_FALSE(fade.isFading());
  EXPECT_FLOAT_EQ(fade.opacity, 1.f);
}

TEST_F(ShowcaseTest, EffectAndTweenButtonsPlayWhatTheyName) {
  game.frames(1);
  struct Case {
    const char* button;
    std::function<void()> reset;
    std::function<bool()> playing;
  };
  auto particles = [&](const char* name) -> ParticleSystem& { return component<ParticleSystem>(name); };
  auto anim = [&](const char* name) -> Animation& { return component<Animation>(name); };
  auto idle = [](ParticleSystem& p) {
    return [&p] {
      p.stop();
      p.clear();
    };
  };
  auto still = [](Animation& a) { return [&a] { a.stop(); }; };
  ParticleSystem &dust = particles("DustPuff"), &rays = particles("LightRays"), &confetti = particles("ConfettiBurst");
  Animation &pulse = anim("Medal"), &fade = anim("Fuel"), &slide = anim("DriftingCloud"), &spin = anim("Coin");
  const Case cases[] = {
      {"Dust", idle(dust), [&] { return dust.isPlaying(); }},
      {"Rays", idle(rays), [&] { return rays.isPlaying(); }},
      {"Confetti", idle(confetti), [&] { return confetti.isPlaying(); }},
      {"Pulse", still(pulse), [&] { return pulse.isPlaying("Pulse"); }},
      {"Fade", still(fade), [&] { return fade.isPlaying("Out"); }},
      {"Slide", still(slide), [&] { return slide.isPlaying("Drift"); }},
      {"Spin", still(spin), [&] { return spin.isPlaying("Flip"); }},
  };
  for (const Case& c : cases) {
    c.reset();
    ASSERT_FALSE(c.playing()) << c.button;
    EXPECT_TRUE(click(c.button)) << c.button;
    EXPECT_TRUE(c.playing()) << c.button;
  }

  // The fade goes through the sprite's colour and comes back in by itself once it has gone out.
  auto& canister = component<SpriteRenderer>("Fuel");
  game.frames(21);
  EXPECT_LT(canister.color.a, 0.8f);
  EXPECT_GT(canister.color.a, 0.15f);
  game.frames(29);
  EXPECT_TRUE(fade.isPlaying("In"));
  game.frames(45);
  EXPECT_FALSE(fade.isPlaying());
  EXPECT_FLOAT_EQ(canister.color.a, 1.f);

  // The dirt spray runs from the start and the button switches it.
  ParticleSystem& dirt = particles("DirtSpray");
  EXPECT_TRUE(dirt.isEmitting());
  ASSERT_TRUE(click("Dirt"));
  EXPECT_FALSE(dirt.isEmitting());
  ASSERT_TRUE(click("Dirt"));
  EXPECT_TRUE(dirt.isEmitting());
}

TEST_F(ShowcaseTest, EverySoundButtonPlaysItsClipOnceScrolledIntoView) {
  game.frames(1);
  auto& speaker = *director->getComponent<AudioSourceComponent>();
  auto& list = component<ui::ScrollView>("SoundList");
  auto& nowPlaying = component<ui::Text>("NowPlaying");

  // The list is taller than its view: the last button is clipped away until scrolled to.
  ASSERT_GT(list.scrollRange(), 0.f);
  EXPECT_FLOAT_EQ(list.scrollPosition(), 1.f);
  EXPECT_FALSE(click("Sound_music5"));
  GameObject* handle = object("ScrollHandle");
  const float handleTop = handle->localPosition().y;
  list.setScrollPosition(0.f);
  EXPECT_FALSE(click("Sound_engine"));
  EXPECT_TRUE(click("Sound_music5"));
  game.frames(1);
  EXPECT_LT(handle->localPosition().y, handleTop) << "the scroll indicator follows the list down";

  const int rows = static_cast<int>(sounds::kAll.size() + 1) / 2;
  for (std::size_t id = 0; id < sounds::kAll.size(); ++id) {
    const std::string name = "Sound_" + std::string(sounds::kAll[id]);
    const int row = static_cast<int>(id) / 2;
    list.setScrollPosition(1.f - static_cast<float>(row) / static_cast<float>(rows - 1));
    ASSERT_TRUE(click(name.c_str())) << name;
    EXPECT_EQ(speaker.clip(), &game.clips().clip(sounds::kAll[id])) << name;
    EXPECT_TRUE(speaker.isPlaying()) << name;
    EXPECT_EQ(nowPlaying.text, "Playing: " + std::string(ShowcaseDirector::buttonLabel(id)));
  }

  // A clip plays out in game time on the null device.
  list.scrollToTop();
  ASSERT_TRUE(click("Sound_coin1"));
  game.frames(static_cast<int>(game.clips().clip(sounds::kCoin1).lengthSeconds() * 60.0) + 2);
  EXPECT_FALSE(speaker.isPlaying());
}

TEST_F(ShowcaseTest, WidgetsAreWired) {
  game.frames(1);
  // The disabled button takes no taps; the enabled one clicks.
  EXPECT_FALSE(click("DisabledButton"));
  EXPECT_TRUE(click("EnabledButton"));
  EXPECT_EQ(director->getComponent<AudioSourceComponent>()->clip(), &game.clips().clip(sounds::kButtonClick));

  // A new choice in the drop-down shows in the label below it.
  auto& dropdown = component<ui::Dropdown>("TrackChoice");
  dropdown.setValue(2);
  EXPECT_EQ(component<ui::Text>("Chosen").text, "Chosen: Hard track");

  // The name field keeps to its limit.
  auto& field = component<ui::InputField>("NameField");
  EXPECT_EQ(field.text(), "Rider");
  field.typeText(" of the hills");
  EXPECT_EQ(field.text(), "Rider of the");

  // The boost bar moves with time; the fuel bar stays where it was set.
  auto& boost = component<ui::Image>("BoostBar");
  float before = boost.fillAmount;
  game.frames(30);
  EXPECT_NE(boost.fillAmount, before);
  EXPECT_FLOAT_EQ(component<ui::Image>("FuelBar").fillAmount, 0.65f);
}

}  // namespace
}  // namespace mopo

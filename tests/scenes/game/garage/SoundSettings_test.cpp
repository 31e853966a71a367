// The music player's rotation and the music toggle, through scene starts of a small garage-like scene.
#include <gtest/gtest.h>

#include <optional>

#include "tests/scenes/game/garage/SoundSettingsScene.h"
#include "game/profile/ProfileKeys.h"

namespace mopo {
namespace {

using test::SoundSettingsScene;

// Drives the garage music through repeated scene loads and presses of the toggle, then checks the
// audio source, the label and the stored profile values. Every load builds new components, so only
// the profile carries the rotation index "musa" and the "ismuted" flag from one start to the next.
// Values a start should see must therefore be stored before load(), which also runs the first
// frame.
class MusicTest : public ::testing::Test {
 protected:
  ProfileStore& profile() { return world.runtime.profile(); }
  // An empty result keeps an absent key apart from a stored number, a difference the first start
  // depends on.
  std::optional<int> storedMusa() {
    return profile().hasKey(keys::musa) ? std::optional<int>(profile().getInt(keys::musa)) : std::nullopt;
  }
  SoundSettingsScene world;
};

// What one scene start plays for each stored "musa", and what it leaves stored.
TEST_F(MusicTest, SceneStartPlaysTheTuneForTheStoredIndex) {
  struct Case {
    std::optional<int> musa;
    std::string_view plays;
    int stores;
    int musanumero;
  };
  const auto* t = SoundSettingsScene::kTunes;
  // Indexes 1 to 3 play the tune of that number, and any other stored value here plays the fourth.
  // Values above 3 wrap to 0 first, so 9 leaves musanumero 0 and stores 1, while -1 is kept and
  // stores 0. With no key the scene's own tune plays and 2 is stored.
  for (Case c : {Case{std::nullopt, SoundSettingsScene::kSceneTune, 2, 0}, Case{0, t[3], 1, 0}, Case{1, t[0], 2, 1},
                 Case{2, t[1], 3, 2}, Case{3, t[2], 4, 3}, Case{4, t[3], 1, 0}, Case{9, t[3], 1, 0},
                 Case{-1, t[3], 0, -1}}) {
    profile().deleteAll();
    if (c.musa) profile().setInt(keys::musa, *c.musa);
    world.load();
    const std::string label = c.musa ? std::to_string(*c.musa) : "absent";
    EXPECT_TRUE(world.source().isPlaying()) << label;
    // Clips are compared by address, which relies on clip() giving the same object for the same
    // id.
    EXPECT_EQ(world.source().clip(), &world.clip(c.plays)) << label;
    EXPECT_EQ(storedMusa(), c.stores) << label;
    EXPECT_EQ(world.player().musanumero, c.musanumero) << label;
  }
}

TEST_F(MusicTest, SuccessiveStartsRunThroughTheTunes) {
  const auto* t = SoundSettingsScene::kTunes;
  // The first start stores 2, so t[0] is passed over and is first heard on the fifth start, after
  // 4 has wrapped round to 1.
  const std::string_view order[] = {SoundSettingsScene::kSceneTune, t[1], t[2], t[3], t[0], t[1]};
  for (std::string_view id : order) {
    world.load();
    EXPECT_EQ(world.source().clip(), &world.clip(id)) << id;
  }
}

TEST_F(MusicTest, WithTheMusicOffNothingIsChosen) {
  for (std::optional<int> musa : {std::optional<int>(), std::optional<int>(3)}) {
    profile().deleteAll();
    profile().setInt(keys::ismuted, 1);
    if (musa) profile().setInt(keys::musa, *musa);
    world.load();
    EXPECT_FALSE(world.source().isPlaying());
    EXPECT_EQ(world.source().clip(), &world.clip(SoundSettingsScene::kSceneTune));
    // A muted start must not move the rotation: an absent key stays absent and 3 stays 3.
    EXPECT_EQ(storedMusa(), musa);
  }
}

// ---- the toggle ------------------------------------------------------------------------------------

TEST_F(MusicTest, ToggleLabelAtStart) {
  struct Case {
    int ismuted;
    int onrata;
    const char* label;
    int muteison;
  };
  // Only 1 reads as off; 2 reads as on, yet is kept unchanged in muteison. With onrata 0 the label
  // keeps the empty text it was built with.
  for (Case c : {Case{0, 1, "Music: On", 0}, Case{1, 1, "Music: Off", 1}, Case{2, 1, "Music: On", 2},
                 Case{1, 0, "", 1}}) {
    profile().setInt(keys::ismuted, c.ismuted);
    // The scene builder copies onrata into the new toggle, so it has to be set before load().
    world.onrata = c.onrata;
    world.load();
    EXPECT_EQ(world.toggleLabel(), c.label) << c.ismuted << "/" << c.onrata;
    EXPECT_EQ(world.toggle().muteison, c.muteison);
  }
}

TEST_F(MusicTest, PressingTheToggleFlipsTheMusicAndRemembersIt) {
  world.load();
  ASSERT_TRUE(world.source().isPlaying());
  ASSERT_TRUE(world.pressToggle());
  EXPECT_FALSE(world.source().isPlaying());
  // A press writes OFF or ON in capitals, unlike the Off and On written at the start.
  EXPECT_EQ(world.toggleLabel(), "Music: OFF");
  EXPECT_EQ(world.toggle().muteison, 1);
  EXPECT_EQ(profile().getInt(keys::ismuted), 1);

  world.runtime.frames(30);
  ASSERT_TRUE(world.pressToggle());
  EXPECT_TRUE(world.source().isPlaying());
  EXPECT_EQ(world.toggleLabel(), "Music: ON");
  EXPECT_EQ(world.toggle().muteison, 0);
  EXPECT_EQ(profile().getInt(keys::ismuted), 0);
}

// Off then on again restarts the tune from its beginning.
TEST_F(MusicTest, TwoPressesFromOnLeaveTheMusicPlayingFromTheStart) {
  world.load();
  world.runtime.frames(40);
  // Being past 0.5 s first is what gives the last check its meaning: a resumed tune would still be
  // beyond 0.5, and only a restarted one can be below 0.05.
  ASSERT_GT(world.source().playbackTime(), 0.5);
  world.pressToggle();
  world.pressToggle();
  EXPECT_EQ(profile().getInt(keys::ismuted), 0);
  EXPECT_TRUE(world.source().isPlaying());
  EXPECT_LT(world.source().playbackTime(), 0.05);
}

TEST_F(MusicTest, SwitchingOnAfterAMutedStartPlaysTheScenesOwnTune) {
  profile().setInt(keys::ismuted, 1);
  profile().setInt(keys::musa, 3);
  world.load();
  world.pressToggle();
  EXPECT_TRUE(world.source().isPlaying());
  EXPECT_EQ(world.source().clip(), &world.clip(SoundSettingsScene::kSceneTune));
  // Switching on does not advance the rotation either, so the next start with music on would play
  // the third tune.
  EXPECT_EQ(profile().getInt(keys::musa), 3);
}

}  // namespace
}  // namespace mopo

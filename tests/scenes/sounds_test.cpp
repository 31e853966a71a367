// The game's synthesised clips: all there, the right length, not clipping, loops without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/ClipLibrary.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Log.h"
#include "scenes/sounds/GameSounds.h"

namespace mopo::sounds {
namespace {

using namespace audio;

// Tests the game's clips in two ways: a parameterised suite takes one row of kExpected per test
// and looks the clip up in a ClipLibrary shared by the whole suite, while the plain tests
// synthesise clips directly or build a library of their own. The shared library is made once
// before the suite's first test and freed after its last. The plain tests' libraries use
// OnFirstUse, so a test can see at which call a tune gets made. Loops are judged against their own
// sample-to-sample behaviour, one-shots against a fixed limit near zero.
struct Expected {
  std::string_view id;
  double minSeconds;
  double maxSeconds;
  bool loopable;
};

constexpr Expected kExpected[] = {
    {kEngineTone, 0.5, 2.0, true},     {kWind, 2.0, 8.0, true},
    {kCoin1, 0.2, 1.0, false},         {kCoin2, 0.2, 1.0, false},
    {kCoin3, 0.2, 1.0, false},         {kMedalChime, 0.8, 3.0, false},
    {kStomp, 0.15, 0.8, false},        {kDrill, 0.5, 3.0, true},
    {kCashRegister, 0.5, 2.0, false},  {kTurboBlowOff, 0.3, 1.5, false},
    {kSirenNear, 1.0, 8.0, true},      {kSirenFar, 1.0, 8.0, true},
    {kLandingThump, 0.15, 0.8, false}, {kPacketBump, 0.08, 0.5, false},
    {kButtonClick, 0.01, 0.15, false}, {kMusic1, 20.0, 40.0, true},
    {kMusic2, 20.0, 40.0, true},       {kMusic3, 20.0, 40.0, true},
    {kMusic4, 20.0, 40.0, true},       {kMusic5, 20.0, 40.0, true},
};
// Compares counts only: a clip added to kAll without a row here stops the build. A repeated id
// would surface as a duplicate test name in the instantiation below.
static_assert(std::size(kExpected) == kAll.size());

// How far the sample after the loop point strays from where the last two samples were heading,
// compared with the same measure inside the clip: a click or a phase jump is far outside what the
// sound itself does from one sample to the next.
struct Seam {
  float jump;
  float usualLargeJump;  // 99.9th percentile inside the clip
};

Seam loopSeam(const AudioClip& clip) {
  const std::vector<float> s = allSamples(clip);
  const std::size_t n = s.size();
  // Adding n before subtracting keeps the unsigned index from going below zero. For i = n it reads
  // samples n - 2, n - 1 and 0.
  auto strayAt = [&](std::size_t i) {  // i and its two predecessors, wrapping around the loop
    return std::fabs(s[i % n] - 2.0f * s[(i + n - 1) % n] + s[(i + n - 2) % n]);
  };
  std::vector<float> inside;
  for (std::size_t i = 2; i < n; ++i) inside.push_back(strayAt(i));
  // With 10000 inside values this is index 9990, which leaves nine at or above it.
  const auto at = inside.begin() + static_cast<std::ptrdiff_t>(inside.size() * 999 / 1000);
  std::nth_element(inside.begin(), at, inside.end());
  // Just two windows straddle the loop point: the one ending on sample 0 and the one ending on
  // sample 1.
  return {std::max(strayAt(n), strayAt(n + 1)), *at};
}

class ClipSynthTest : public ::testing::TestWithParam<Expected> {
 protected:
  static void SetUpTestSuite() {
    library = std::make_unique<ClipLibrary>(gameClips(), MusicSynthesis::Background);
  }
  // Frees the library while the test program is still running, not during the destruction of
  // statics.
  static void TearDownTestSuite() { library.reset(); }
  // Static because gtest makes a fresh fixture object for each parameter.
  static std::unique_ptr<ClipLibrary> library;
};
std::unique_ptr<ClipLibrary> ClipSynthTest::library;

TEST_P(ClipSynthTest, ClipIsWellFormed) {
  const Expected e = GetParam();
  const AudioClip& clip = library->clip(e.id);
  EXPECT_EQ(clip.name, e.id);
  EXPECT_EQ(clip.sampleRate, kSampleRate);
  EXPECT_EQ(clip.channels, 1);
  EXPECT_EQ(clip.loopable, e.loopable);
  EXPECT_GE(clip.lengthSeconds(), e.minSeconds);
  EXPECT_LE(clip.lengthSeconds(), e.maxSeconds);

  const float peak = peakLevel(clip);
  EXPECT_LE(peak, 1.0f) << "clips";
  EXPECT_GE(peak, 0.2f) << "nearly silent";
  // Checked sample by sample because a maximum can pass over a NaN. ASSERT stops at the first bad
  // one instead of reporting thousands.
  for (float s : allSamples(clip)) ASSERT_TRUE(std::isfinite(s));
}

TEST_P(ClipSynthTest, EndsMeetWithoutAClick) {
  const Expected e = GetParam();
  const AudioClip& clip = library->clip(e.id);
  if (clip.loopable) {
    const Seam seam = loopSeam(clip);
    // The limit comes from the clip itself, so a rough sound is allowed a larger step at the seam
    // than a smooth one.
    EXPECT_LE(seam.jump, seam.usualLargeJump) << "loop point jumps";
  } else {
    // One-shots start and end in silence.
    EXPECT_LT(std::fabs(clip.samples.front()), 0.01f);
    EXPECT_LT(std::fabs(clip.samples.back()), 0.01f);
  }
}

// gtest takes only letters, digits and underscores in a test name, so clip ids have to keep to
// those.
INSTANTIATE_TEST_SUITE_P(AllClips, ClipSynthTest, ::testing::ValuesIn(kExpected),
                         [](const auto& info) { return std::string(info.param.id); });

TEST(ClipSynth, SameIdGivesTheSameSamples) {
  for (std::string_view id : {kWind, kCoin3, kEngineTone}) {
    // Two separate calls must agree bit for bit, so synthesis may not depend on state left over
    // from an earlier call.
    EXPECT_EQ(synthesizeClip(id).samples, synthesizeClip(id).samples) << id;
  }
}

TEST(ClipSynth, CoinsAndTunesAreDifferentSounds) {
  // Read before the library is built, so warnings from its construction count as well as those
  // from making the tunes.
  const int warningsBefore = log::warningCount();
  ClipLibrary library(gameClips(), MusicSynthesis::OnFirstUse);
  const std::vector<std::string_view> groups[] = {
      {kCoin1, kCoin2, kCoin3},
      {kMusic1, kMusic2, kMusic3, kMusic4, kMusic5}};
  for (const auto& group : groups) {
    for (std::size_t a = 0; a < group.size(); ++a) {
      // Starting at a + 1 compares each pair once: 3 pairs of coins and 10 of tunes.
      for (std::size_t b = a + 1; b < group.size(); ++b) {
        EXPECT_NE(allSamples(library.clip(group[a])), allSamples(library.clip(group[b])))
            << group[a] << " vs " << group[b];
      }
    }
  }
  EXPECT_EQ(log::warningCount(), warningsBefore) << "a tune's patterns are malformed";
}

TEST(ClipSynth, SirenFarIsQuieterThanNear) {
  // Together with the 0.2 floor on every clip's peak, this means the near siren has to peak above
  // 0.4.
  EXPECT_LT(peakLevel(synthesizeClip(kSirenFar)), 0.5f * peakLevel(synthesizeClip(kSirenNear)));
}

TEST(ClipNames, AreUniqueAndFoundInTheLibraryInTheirOrder) {
  ClipLibrary library(gameClips(), MusicSynthesis::OnFirstUse);
  std::set<std::string_view> names(kAll.begin(), kAll.end());
  EXPECT_EQ(names.size(), kAll.size());
  ASSERT_EQ(library.size(), kAll.size());
  for (std::size_t i = 0; i < kAll.size(); ++i) {
    EXPECT_EQ(soundIndex(kAll[i]), i);
    // The library's index and the place in kAll must be the same number, so that either can stand
    // for the clip.
    EXPECT_EQ(library.find(kAll[i]).index, static_cast<int>(i)) << kAll[i];
  }
  // An unknown name gives one past the last index, so a caller has to compare with kAll.size()
  // before indexing.
  EXPECT_EQ(soundIndex("no_such_clip"), kAll.size());
  EXPECT_TRUE(synthesizeClip("no_such_clip").empty());
  EXPECT_EQ(kCoin2, "coin2");
}

TEST(ClipLibraryMusic, OnFirstUseMakesATuneWhenAskedAndOnlyThen) {
  ClipLibrary library(gameClips(), MusicSynthesis::OnFirstUse);
  EXPECT_TRUE(library.isReady(kCoin1));
  EXPECT_FALSE(library.isReady(kMusic2));
  // This call is what makes the tune, so the isReady checks before and after it depend on this
  // order.
  EXPECT_FALSE(library.clip(kMusic2).empty());
  EXPECT_TRUE(library.isReady(kMusic2));
  EXPECT_FALSE(library.isReady(kMusic3));
}

// A scene can hand a tune around before it is made; playing it makes it first.
TEST(ClipLibraryMusic, AHandleIsNamedAtOnceAndPlayingItMakesTheTune) {
  ClipLibrary library(gameClips(), MusicSynthesis::OnFirstUse);
  const AudioClip& tune = library.handle(kMusic3);
  EXPECT_EQ(tune.name, kMusic3);
  EXPECT_FALSE(library.isReady(kMusic3));
  NullAudioDevice device;
  // Starting the voice fills the clip behind the handle: the reference taken earlier has its
  // samples afterwards.
  const VoiceId voice = device.startVoice(tune, {});
  EXPECT_TRUE(library.isReady(kMusic3));
  EXPECT_TRUE(device.isVoicePlaying(voice));
  EXPECT_GT(tune.lengthSeconds(), 5.0);
  // The same address shows that making a tune does not move its clip, so handles given out earlier
  // stay good.
  EXPECT_EQ(&library.clip(kMusic3), &tune);
}

}  // namespace
}  // namespace mopo::sounds

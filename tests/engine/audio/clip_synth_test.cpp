// The synthesised clips: all there, the right length, not clipping, loops without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/ClipLibrary.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/ClipSynth.h"
#include "engine/core/Log.h"

namespace mopo::audio {
namespace {

// Holds every synthesised clip to a table of limits, then checks how the clip library hands clips
// out. The table drives a parameterised suite, so each clip gets its own test of format, length
// and level and another of how its ends meet. Those tests read clips from one library shared by
// the suite, while the later ones build their own or synthesise directly. The library tests follow
// a tune from named but unmade, through its first use, to ready.
struct Expected {
  ClipId id;
  double minSeconds;
  double maxSeconds;
  bool loopable;
};

constexpr Expected kExpected[] = {
    {ClipId::EngineTone, 0.5, 2.0, true},     {ClipId::Wind, 2.0, 8.0, true},
    {ClipId::Coin1, 0.2, 1.0, false},         {ClipId::Coin2, 0.2, 1.0, false},
    {ClipId::Coin3, 0.2, 1.0, false},         {ClipId::MedalChime, 0.8, 3.0, false},
    {ClipId::Stomp, 0.15, 0.8, false},        {ClipId::Drill, 0.5, 3.0, true},
    {ClipId::CashRegister, 0.5, 2.0, false},  {ClipId::TurboBlowOff, 0.3, 1.5, false},
    {ClipId::SirenNear, 1.0, 8.0, true},      {ClipId::SirenFar, 1.0, 8.0, true},
    {ClipId::LandingThump, 0.15, 0.8, false}, {ClipId::PacketBump, 0.08, 0.5, false},
    {ClipId::ButtonClick, 0.01, 0.15, false}, {ClipId::Music1, 20.0, 40.0, true},
    {ClipId::Music2, 20.0, 40.0, true},       {ClipId::Music3, 20.0, 40.0, true},
    {ClipId::Music4, 20.0, 40.0, true},       {ClipId::Music5, 20.0, 40.0, true},
};
// Fails the build when a clip is added without a row here, which would otherwise leave it
// untested.
static_assert(std::size(kExpected) == kClipCount);

// How far the sample after the loop point strays from where the last two samples were heading,
// compared with the same measure inside the clip: a click or a phase jump is far outside what the
// sound itself does from one sample to the next.
struct Seam {
  // The larger stray of the two steps that straddle the loop point.
  float jump;
  float usualLargeJump;  // 99.9th percentile inside the clip
};

// Needs at least three samples, since with fewer there is no inside stray to pick from. The stray
// is the second difference: samples 0.1, 0.2, 0.3 give 0, while 0.1, 0.2, 0.6 give 0.3.
Seam loopSeam(const AudioClip& clip) {
  const std::vector<float>& s = clip.samples;
  const std::size_t n = s.size();
  auto strayAt = [&](std::size_t i) {  // i and its two predecessors, wrapping around the loop
    return std::fabs(s[i % n] - 2.0f * s[(i + n - 1) % n] + s[(i + n - 2) % n]);
  };
  std::vector<float> inside;
  for (std::size_t i = 2; i < n; ++i) inside.push_back(strayAt(i));
  // For 24000 samples there are 23998 strays and this is index 23974, leaving 23 at or above it. A
  // few sharp attacks inside the clip therefore cannot raise the limit.
  const auto at = inside.begin() + static_cast<std::ptrdiff_t>(inside.size() * 999 / 1000);
  std::nth_element(inside.begin(), at, inside.end());
  // Index n wraps to the first sample after the last two, and n + 1 to the second sample after the
  // last and first. Later indices no longer span the seam.
  return {std::max(strayAt(n), strayAt(n + 1)), *at};
}

class ClipSynthTest : public ::testing::TestWithParam<Expected> {
 protected:
  // Built once for the whole suite, so the clips are not synthesised again for each parameter.
  static void SetUpTestSuite() { library = std::make_unique<ClipLibrary>(MusicSynthesis::Background); }
  static void TearDownTestSuite() { library.reset(); }
  static std::unique_ptr<ClipLibrary> library;
};
std::unique_ptr<ClipLibrary> ClipSynthTest::library;

TEST_P(ClipSynthTest, ClipIsWellFormed) {
  const Expected e = GetParam();
  const AudioClip& clip = library->clip(e.id);
  EXPECT_EQ(clip.name, clipName(e.id));
  EXPECT_EQ(clip.sampleRate, kSampleRate);
  EXPECT_EQ(clip.channels, 1);
  EXPECT_EQ(clip.loopable, e.loopable);
  EXPECT_GE(clip.lengthSeconds(), e.minSeconds);
  EXPECT_LE(clip.lengthSeconds(), e.maxSeconds);

  const float peak = peakLevel(clip);
  EXPECT_LE(peak, 1.0f) << "clips";
  EXPECT_GE(peak, 0.2f) << "nearly silent";
  // A NaN can slip through a peak found by comparisons, so each sample is tested by itself. The
  // assert stops at the first bad one instead of reporting thousands.
  for (float s : clip.samples) ASSERT_TRUE(std::isfinite(s));
}

TEST_P(ClipSynthTest, EndsMeetWithoutAClick) {
  const Expected e = GetParam();
  const AudioClip& clip = library->clip(e.id);
  if (clip.loopable) {
    const Seam seam = loopSeam(clip);
    EXPECT_LE(seam.jump, seam.usualLargeJump) << "loop point jumps";
  } else {
    // One-shots start and end in silence.
    EXPECT_LT(std::fabs(clip.samples.front()), 0.01f);
    EXPECT_LT(std::fabs(clip.samples.back()), 0.01f);
  }
}

// The clip names become test names, so they must be unique and made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(AllClips, ClipSynthTest, ::testing::ValuesIn(kExpected),
                         [](const auto& info) { return std::string(clipName(info.param.id)); });

// Each call synthesises afresh and the samples must match exactly, so any noise in a clip has to
// come from a repeatable sequence.
TEST(ClipSynth, SameIdGivesTheSameSamples) {
  for (ClipId id : {ClipId::Wind, ClipId::Coin3, ClipId::EngineTone}) {
    EXPECT_EQ(synthesizeClip(id).samples, synthesizeClip(id).samples) << clipName(id);
  }
}

TEST(ClipSynth, CoinsAndTunesAreDifferentSounds) {
  // Read before any tune is made, because the tunes are synthesised inside the loops below and
  // their warnings are counted at the end.
  const int warningsBefore = log::warningCount();
  ClipLibrary library(MusicSynthesis::OnFirstUse);
  const std::vector<ClipId> groups[] = {
      {ClipId::Coin1, ClipId::Coin2, ClipId::Coin3},
      {ClipId::Music1, ClipId::Music2, ClipId::Music3, ClipId::Music4, ClipId::Music5}};
  for (const auto& group : groups) {
    for (std::size_t a = 0; a < group.size(); ++a) {
      // Starting past a compares each pair once and never a clip with itself: 3 pairs of coins and
      // 10 of tunes.
      for (std::size_t b = a + 1; b < group.size(); ++b) {
        EXPECT_NE(library.clip(group[a]).samples, library.clip(group[b]).samples)
            << clipName(group[a]) << " vs " << clipName(group[b]);
      }
    }
  }
  EXPECT_EQ(log::warningCount(), warningsBefore) << "a tune's patterns are malformed";
}

TEST(ClipSynth, SirenFarIsQuieterThanNear) {
  EXPECT_LT(peakLevel(synthesizeClip(ClipId::SirenFar)), 0.5f * peakLevel(synthesizeClip(ClipId::SirenNear)));
}

TEST(ClipNames, RoundTripAndAreUnique) {
  std::set<std::string> names;
  for (ClipId id : allClipIds()) {
    EXPECT_EQ(clipIdFromName(clipName(id)), id);
    names.insert(std::string(clipName(id)));
  }
  // The set drops duplicates, so two clips sharing a name would leave it short of the count.
  EXPECT_EQ(names.size(), kClipCount);
  EXPECT_EQ(clipIdFromName("no_such_clip"), std::nullopt);
  EXPECT_EQ(clipName(ClipId::Coin2), "coin2");
}

TEST(ClipLibraryMusic, OnFirstUseMakesATuneWhenAskedAndOnlyThen) {
  ClipLibrary library(MusicSynthesis::OnFirstUse);
  EXPECT_TRUE(library.isReady(ClipId::Coin1));
  EXPECT_FALSE(library.isReady(ClipId::Music2));
  EXPECT_FALSE(library.clip(ClipId::Music2).empty());
  EXPECT_TRUE(library.isReady(ClipId::Music2));
  // Making one tune must not make its neighbours.
  EXPECT_FALSE(library.isReady(ClipId::Music3));
}

// A scene can hand a tune around before it is made; playing it makes it first.
TEST(ClipLibraryMusic, AHandleIsNamedAtOnceAndPlayingItMakesTheTune) {
  ClipLibrary library(MusicSynthesis::OnFirstUse);
  const AudioClip& tune = library.handle(ClipId::Music3);
  EXPECT_EQ(tune.name, clipName(ClipId::Music3));
  EXPECT_FALSE(library.isReady(ClipId::Music3));
  // Declared after the library, so it is destroyed first, while the clip its voice plays still
  // exists.
  NullAudioDevice device;
  const VoiceId voice = device.startVoice(tune, {});
  EXPECT_TRUE(library.isReady(ClipId::Music3));
  EXPECT_TRUE(device.isVoicePlaying(voice));
  EXPECT_GT(tune.lengthSeconds(), 5.0);
  // The tune is filled in place: a reference taken before synthesis stays good and sees the
  // finished samples.
  EXPECT_EQ(&library.clip(ClipId::Music3), &tune);
}

}  // namespace
}  // namespace mopo::audio

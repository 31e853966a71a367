// The replay file: what goes in comes out, and a file that is not a whole replay of this format is
// refused with its own error, never read as one.
#include "game/ride/Replay.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "game/ride/RunTape.h"

namespace mopo {
namespace {

// The counts must agree with each other: the frame runs add up to 6 + 3 + 1 = 10, the pedal runs
// to 2 + 5 + 3 = 10, and the outcome says 10 frames. The damaged cases below break one of these at
// a time, so keep all three in step when changing the sample.
Replay sampleReplay() {
  Replay r;
  r.maa = 45;
  r.mopo = 7;
  r.stages = {1, 4, 0, 2, 3};
  r.paivaon = 6;
  // The top bit is set, so a seed cut to 32 bits or passed through a double would not come back
  // equal.
  r.seed = 0x9E3779B97F4A7C15ull;
  // More digits than a float can hold, so the round trip also shows that the time keeps its double
  // precision.
  r.startTime = 12.345678901234;
  r.startFixedTime = 12.34;
  r.outcome = {RunEnding::Finish, 512.25f, 701.5f, true, 2, 10};
  r.frames = {{1.f / 60.f, 6}, {0.f, 3}, {1.f / 30.f, 1}};
  r.pedals = {{0, 2}, {1, 5}, {-1, 3}};
  return r;
}

// A player's three minutes at 60 frames a second: the pedal changes about three times a second, the
// frame clock hitches now and then.
Replay threeMinutes() {
  Replay r = sampleReplay();
  r.frames.clear();
  r.pedals.clear();
  const std::uint32_t frames = 3 * 60 * 60;
  std::uint32_t done = 0;
  for (int i = 0; done < frames; ++i) {
    // The 10800 frames split into 18 blocks of 600, each 599 normal frames and one of double
    // length. A total that left a block of one frame would make a run of 0 here, and n - 1 must
    // not be 0 if empty frame runs are to be avoided.
    const std::uint32_t n = std::min<std::uint32_t>(frames - done, 600);
    r.frames.push_back({1.f / 60.f, n - 1});
    r.frames.push_back({2.f / 60.f, 1});
    done += n;
  }
  std::uint32_t pedalled = 0;
  for (int i = 0; pedalled < frames; ++i) {
    // Run lengths go from 5 to 35 frames, about 20 on average. The minimum shortens the last run
    // so that the pedals cover exactly as many frames as the clock does.
    const std::uint32_t n = std::min<std::uint32_t>(frames - pedalled, 5 + (i * 7) % 31);
    // The pedal cycles through 0, 1, -1, 1, 0, -1. No two neighbours are equal, so each run is a
    // real change and none could be merged with the next to flatter the size test.
    r.pedals.push_back({static_cast<std::int8_t>(i % 3 == 2 ? -1 : i % 2), n});
    pedalled += n;
  }
  r.outcome.frames = frames;
  return r;
}

TEST(ReplayFile, RoundTripsEveryField) {
  for (const Replay& r : {sampleReplay(), threeMinutes()}) {
    const std::vector<std::uint8_t> bytes = encodeReplay(r);
    ReplayRead read = decodeReplay(bytes);
    ASSERT_TRUE(read.replay) << read.message;
    EXPECT_EQ(read.error, ReplayError::None);
    EXPECT_EQ(*read.replay, r);
  }
}

TEST(ReplayFile, AThreeMinuteRunIsWellUnderFourKilobytes) {
  // The limit tested is 3072 bytes. It holds because frames are stored as runs: 10800 of them come
  // down to 36 frame runs plus the pedal runs.
  const std::size_t bytes = encodeReplay(threeMinutes()).size();
  EXPECT_LT(bytes, 3u * 1024u) << bytes << " bytes";
}

// A different simulation version is no decoding error, so a successful read does not mean the run
// will play out alike. Callers have to ask sameSimulation for that.
TEST(ReplayFile, AnotherSimulationVersionReadsButIsNotTheSameSimulation) {
  Replay r = sampleReplay();
  r.simulationVersion = kSimulationVersion + 1;
  ReplayRead read = decodeReplay(encodeReplay(r));
  ASSERT_TRUE(read.replay) << read.message;
  EXPECT_FALSE(read.replay->sameSimulation());
  EXPECT_TRUE(sampleReplay().sameSimulation());
}

// Writes `r` and changes the bytes; with `resum` the checksum is made right again, as a forger would.
std::vector<std::uint8_t> bytesOf(const Replay& r, const std::function<void(std::vector<std::uint8_t>&)>& change,
                                  bool resum) {
  std::vector<std::uint8_t> b = encodeReplay(r);
  change(b);
  // The change may have cut the file below four bytes, and then there is no checksum field to
  // rewrite.
  if (resum && b.size() >= 4) {
    // The checksum covers everything before its own four bytes, and is stored lowest byte first.
    // Rewriting it lets a case get past the checksum and reach the check it is meant for.
    const std::uint32_t sum = crc32(std::span(b).first(b.size() - 4));
    for (std::size_t i = 0; i < 4; ++i) b[b.size() - 4 + i] = static_cast<std::uint8_t>(sum >> (8 * i));
  }
  return b;
}

struct BadFile {
  const char* name;
  // A function rather than finished bytes, so each file is encoded when its test runs.
  std::function<std::vector<std::uint8_t>()> bytes;
  ReplayError error;
};

// Offsets in the header: magic 0, format 8, length 10, simulation 14, maa 18, mopo 22, stages 26.
const BadFile kBadFiles[] = {
    {"Empty", [] { return std::vector<std::uint8_t>{}; }, ReplayError::Truncated},
    {"OtherFile", [] { return std::vector<std::uint8_t>{'P', 'K', 3, 4, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; },
     ReplayError::NotAReplay},
    {"CutInTheHeader", [] { return bytesOf(sampleReplay(), [](auto& b) { b.resize(12); }, false); }, ReplayError::Truncated},
    {"CutShort", [] { return bytesOf(sampleReplay(), [](auto& b) { b.resize(b.size() - 5); }, false); },
     ReplayError::Truncated},
    {"NewerFormat", [] { return bytesOf(sampleReplay(), [](auto& b) { b[8] = 2; }, true); }, ReplayError::UnknownFormat},
    {"OneBitFlipped", [] { return bytesOf(sampleReplay(), [](auto& b) { b[40] ^= 0x10; }, false); }, ReplayError::Damaged},
    {"BytesAppended", [] { return bytesOf(sampleReplay(), [](auto& b) { b.push_back(0); }, false); }, ReplayError::Damaged},
    {"ChecksumWrong", [] { return bytesOf(sampleReplay(), [](auto& b) { b.back() ^= 1; }, false); }, ReplayError::Damaged},
    {"TrackOutOfRange", [] { return bytesOf(sampleReplay(), [](auto& b) { b[18] = 0xE8; b[19] = 0x03; }, true); },
     ReplayError::BadValue},
    {"StageOutOfRange", [] { return bytesOf(sampleReplay(), [](auto& b) { b[27] = 5; }, true); }, ReplayError::BadValue},
    {"EmptyPedalRun",
     [] {
       Replay r = sampleReplay();
       // A run of 0 frames leaves the total at 10, so the empty run itself is the only thing
       // wrong.
       r.pedals.push_back({1, 0});
       return encodeReplay(r);
     },
     ReplayError::BadValue},
    {"PedalsShortOfTheFrames",
     [] {
       Replay r = sampleReplay();
       // The pedals now cover 2 + 5 + 2 = 9 frames against 10 on the clock.
       r.pedals.back().count -= 1;
       return encodeReplay(r);
     },
     ReplayError::BadValue},
    {"AFrameLongerThanTheEngineRuns",
     [] {
       Replay r = sampleReplay();
       r.frames[0].delta = 1.f;
       return encodeReplay(r);
     },
     ReplayError::BadValue},
    {"ANotANumberFrame",
     [] {
       Replay r = sampleReplay();
       // This is a quiet NaN. It compares false with every limit, so a check written as "greater
       // than the maximum" would let it pass.
       r.frames[0].delta = std::bit_cast<float>(0x7fc00000u);
       return encodeReplay(r);
     },
     ReplayError::BadValue},
    {"ResultFramesDiffer",
     [] {
       Replay r = sampleReplay();
       // Both run lists still add up to 10, so only the outcome disagrees.
       r.outcome.frames = 11;
       return encodeReplay(r);
     },
     ReplayError::BadValue},
    {"HugeRunCount",
     [] {
       // The frame-run count (right after the outcome) claims four billion runs.
       Replay r = sampleReplay();
       std::vector<std::uint8_t> b = encodeReplay(r);
       // This comes to 78, the sum of the field sizes up to the frame-run count. A field added to
       // or resized in the header moves it, here and in OverlongVarint below.
       const std::size_t at = 18 + 4 + 4 + 5 + 4 + 8 + 8 + 8 + 4 + 1 + 4 + 4 + 1 + 1 + 4;
       // The sample has 3 frame runs, a count that fits in one varint byte, so erasing one byte
       // removes the whole count.
       b.erase(b.begin() + static_cast<std::ptrdiff_t>(at));
       const std::uint8_t huge[] = {0xff, 0xff, 0xff, 0xff, 0x0f};
       b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), std::begin(huge), std::end(huge));
       const auto length = static_cast<std::uint32_t>(b.size());
       // The file has grown by four bytes, so the length in the header is set to match; otherwise
       // the size could be refused before the count is looked at.
       for (std::size_t i = 0; i < 4; ++i) b[10 + i] = static_cast<std::uint8_t>(length >> (8 * i));
       // bytesOf is used for its checksum alone: the change throws its fresh encoding away and
       // puts the edited bytes in its place.
       return bytesOf(r, [&](auto& out) { out = b; }, true);
     },
     ReplayError::BadValue},
    {"OverlongVarint",
     [] {
       Replay r = sampleReplay();
       std::vector<std::uint8_t> b = encodeReplay(r);
       const std::size_t at = 18 + 4 + 4 + 5 + 4 + 8 + 8 + 8 + 4 + 1 + 4 + 4 + 1 + 1 + 4;
       // The added bytes carry only zero bits, so the count still reads as 3. What is wrong is its
       // length: six bytes, where a 32-bit varint needs at most five.
       b[at] = 0x83;  // 3 runs, then five continuation bytes
       const std::uint8_t more[] = {0x80, 0x80, 0x80, 0x80, 0x00};
       b.insert(b.begin() + static_cast<std::ptrdiff_t>(at + 1), std::begin(more), std::end(more));
       const auto length = static_cast<std::uint32_t>(b.size());
       for (std::size_t i = 0; i < 4; ++i) b[10 + i] = static_cast<std::uint8_t>(length >> (8 * i));
       return bytesOf(r, [&](auto& out) { out = b; }, true);
     },
     ReplayError::BadValue},
};

class DamagedReplay : public ::testing::TestWithParam<BadFile> {};

TEST_P(DamagedReplay, IsRefusedWithItsOwnError) {
  const std::vector<std::uint8_t> bytes = GetParam().bytes();
  ReplayRead read = decodeReplay(bytes);
  EXPECT_FALSE(read.replay);
  EXPECT_EQ(read.error, GetParam().error) << read.message;
  EXPECT_FALSE(read.message.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedReplay, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A replay made in memory (not read from a file) gets the same checks before it is ridden.
TEST(ReplayFile, ContentsOutOfRangeAreAProblemInMemoryToo) {
  // replayProblem gives something true when there is a problem, so false here means the sample is
  // accepted.
  EXPECT_FALSE(replayProblem(sampleReplay()));
  Replay pedal = sampleReplay();
  pedal.pedals[0].pedal = 2;
  Replay bike = sampleReplay();
  bike.mopo = -1;
  Replay step = sampleReplay();
  step.fixedDeltaTime = 0;
  // Each of the three has a single field out of range, so each check has to work by itself.
  for (const Replay& r : {pedal, bike, step}) EXPECT_TRUE(replayProblem(r));
}

TEST(ReplayFile, EveryCutOfAWholeFileIsRefused) {
  const std::vector<std::uint8_t> whole = encodeReplay(sampleReplay());
  // Stops one short of the full length, which would be a valid file. The kind of error is left
  // open, as long as it is not None.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    ReplayRead read = decodeReplay(std::span(whole).first(n));
    EXPECT_FALSE(read.replay) << n;
    EXPECT_NE(read.error, ReplayError::None) << n;
  }
}

TEST(ReplayFile, WritesWholeFilesAndReadsThemBack) {
  // The process id keeps test processes running at the same time out of each other's files.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mopo-replay-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "best.mrp").string();
  std::string error;
  ASSERT_TRUE(writeReplayFile(path, sampleReplay(), error)) << error;
  Replay second = sampleReplay();
  // 600 occurs nowhere in the sample's outcome, so reading it back proves that the second write
  // took the place of the first.
  second.outcome.total = 600;
  ASSERT_TRUE(writeReplayFile(path, second, error)) << error;  // replaces the first
  ReplayRead read = readReplayFile(path);
  ASSERT_TRUE(read.replay) << read.message;
  EXPECT_EQ(read.replay->outcome.total, 600.f);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  EXPECT_EQ(readReplayFile((dir / "none.mrp").string()).error, ReplayError::Unreadable);
  // On some systems a directory can be opened like a file and fails only when read. It must still
  // count as unreadable, not as a truncated replay.
  EXPECT_EQ(readReplayFile(dir.string()).error, ReplayError::Unreadable);
  // Missing parent directories are not created; the write reports failure.
  EXPECT_FALSE(writeReplayFile((dir / "no" / "such" / "x.mrp").string(), second, error));
  std::filesystem::remove_all(dir);
}

TEST(ReplayPedals, PlayTheRunsFrameByFrameThenLetGo) {
  // Four runs cover five frames. The loop asks for seven, so the last two show what happens after
  // the tape ends.
  ReplayPedals pedals({{1, 2}, {-1, 1}, {0, 1}, {1, 1}});
  std::vector<float> got;
  for (int i = 0; i < 7; ++i) {
    // The argument differs from what is expected after the end: frames six and seven must give 0,
    // not the -1 passed in.
    got.push_back(pedals.pedalForFrame(-1.f));
    EXPECT_EQ(pedals.pedalForStep(0.5f), 0.5f) << "the steps take what the frame set";
  }
  EXPECT_EQ(got, (std::vector<float>{1, 1, -1, 0, 1, 0, 0}));
}

}  // namespace
}  // namespace mopo

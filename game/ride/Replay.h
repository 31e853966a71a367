#pragma once
// A recorded run: what makes a ride repeatable (track, bike and its five stages, the daily variant, the
// riding scene's seed and clock), every frame's length and pedal, and the run's result as its end
// computed it, so a re-run can be checked against it. A run is its inputs: the simulation is
// deterministic, so the same file rides the same way wherever it is played, as long as the game's
// simulation is the same (kSimulationVersion).
//
// The file, little-endian:
//   "MOPORPLY"                 8 bytes
//   format version             u16 (kReplayFormatVersion)
//   file length                u32, the whole file with the checksum
//   simulation version         u32
//   maa, mopo                  i32, i32
//   stages                     5 x u8 (exhaust, engine, tyres, rims, brakes)
//   paivaon                    i32, the daily variant
//   seed                       u64, the riding scene's random seed
//   start time, step time      f64, f64: game time and physics-step time when the scene was built
//   fixed step                 f32, the physics step length
//   outcome                    u8 ending, f32 total, f32 distance, u8 passed, u8 stars, u32 frames
//   frame runs                 varint n, then n x (f32 scaled frame length, varint frames)
//   pedal runs                 varint n, then n x varint (frames x 3 + pedal + 1), pedal -1/0/1
//   checksum                   u32, CRC-32 of every byte before it
// Varints are LEB128, at most 5 bytes. New fields go at the end with a new format version.
//
// Reading trusts nothing: a short, foreign, damaged or out-of-range file gives its own error and no
// replay. A replay of another simulation version reads fine; it is kept, but not raced or checked.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/ride/RunResult.h"

namespace mopo {

// Bumped by every change of the game that makes the same inputs ride differently (physics, drive rules,
// tracks, bikes, the frame's order). Replays of another version are not raced as ghosts or checked.
inline constexpr std::uint32_t kSimulationVersion = 1;
inline constexpr std::uint16_t kReplayFormatVersion = 1;

// The figures of a run that its replay must reach again, exactly.
struct ReplayOutcome {
  RunEnding ending = RunEnding::Finish;
  float total = 0;          // the wheelie total when the run ended
  float distance = 0;       // metres along x from the bike's first frame to the run's end
  bool passed = false;      // a finish above target1
  int stars = 0;            // of a passed finish
  std::uint32_t frames = 0; // frames from the scene's first up to the one that saw the run's end
  bool operator==(const ReplayOutcome&) const = default;
};

// `count` frames in a row of the same scaled length, or with the same pedal.
struct FrameRun {
  float delta = 0;
  std::uint32_t count = 0;
  bool operator==(const FrameRun&) const = default;
};
struct PedalRun {
  std::int8_t pedal = 0;
  std::uint32_t count = 0;
  bool operator==(const PedalRun&) const = default;
};

struct Replay {
  std::uint32_t simulationVersion = kSimulationVersion;
  int maa = 0;
  int mopo = 0;
  std::array<int, 5> stages{};
  int paivaon = 0;
  std::uint64_t seed = 0;
  double startTime = 0;
  double startFixedTime = 0;
  float fixedDeltaTime = 0.02f;
  ReplayOutcome outcome;
  std::vector<FrameRun> frames;
  std::vector<PedalRun> pedals;

  // Frames in the frame runs (the pedal runs hold as many).
  std::uint64_t frameCount() const;
  // Only a replay of this game's simulation is raced as a ghost or checked.
  bool sameSimulation() const { return simulationVersion == kSimulationVersion; }
  bool operator==(const Replay&) const = default;
};

// Limits of what a reader accepts.
inline constexpr std::uint32_t kMaxReplayBytes = 1u << 20;
inline constexpr std::uint32_t kMaxReplayFrames = 1u << 24;  // over 77 hours at 60 frames a second
inline constexpr float kMaxReplayFrameDelta = 0.25f;        // the engine's longest frame
inline constexpr int kMaxReplayTrack = 999;                 // the single-player tracks and modes
inline constexpr int kMaxReplayBike = 31;

enum class ReplayError {
  None,
  Unreadable,     // the file could not be opened or read
  TooLarge,       // larger than any replay
  Truncated,      // shorter than its header says, or than a header
  NotAReplay,     // another kind of file
  UnknownFormat,  // a format version this game does not read
  Damaged,        // the checksum or the length does not match
  BadValue,       // a whole file whose contents are out of range or inconsistent
};

struct ReplayRead {
  std::optional<Replay> replay;
  ReplayError error = ReplayError::None;
  std::string message;  // what is wrong, for a person; empty when read
};

std::vector<std::uint8_t> encodeReplay(const Replay& r);
ReplayRead decodeReplay(std::span<const std::uint8_t> bytes);

ReplayRead readReplayFile(const std::string& path);
// Written to a temporary file beside `path` and renamed over it, so a crash never leaves half a file.
bool writeReplayFile(const std::string& path, const Replay& r, std::string& error);

// Whether the replay's contents can be ridden (the checks a reader makes after the checksum); the
// reason when not.
std::optional<std::string> replayProblem(const Replay& r);

// CRC-32 (the zlib polynomial).
std::uint32_t crc32(std::span<const std::uint8_t> bytes);

}  // namespace mopo

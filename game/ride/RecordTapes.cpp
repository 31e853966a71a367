/*
 * Stores replays as files whose names carry the board and value, so a lookup can pick a run by
 * name before it opens the file. Keeping a run writes the new file first and then removes the
 * board's other files; a lookup decodes the candidates and hands back encoded bytes. Ghosts arrive
 * as bytes, are decoded and checked, and land in one file a track. File trouble is logged or gives
 * an empty result.
 */
#include "game/ride/RecordTapes.h"

#include <charconv>
#include <filesystem>
#include <span>

#include "engine/core/Log.h"

namespace mopo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kExtension = ".mrp";

// "<statistic>=<value>.mrp" of a kept record; none for any other name.
std::optional<std::pair<std::string, std::int32_t>> recordOfName(const std::string& name) {
  // For "chase=1234.mrp" the digits are the 14 - 5 - 1 - 4 = 4 characters after the sign. The
  // extension holds no '=', so the subtraction cannot wrap.
  const auto eq = name.rfind('=');
  if (eq == std::string::npos || !name.ends_with(kExtension)) return std::nullopt;
  const std::string_view digits(name.data() + eq + 1, name.size() - eq - 1 - kExtension.size());
  std::int32_t value = 0;
  const auto [at, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text between '=' and the extension must be a number that fits 32 bits: "12a", an
  // empty value and an overflowing one are all refused.
  if (error != std::errc() || at != digits.data() + digits.size() || digits.empty()) return std::nullopt;
  return std::pair{name.substr(0, eq), value};
}

// Statistic names are the game's own ("0".."14", "chase", ...), so they are safe as file names; anything
// else is never written.
bool safeName(std::string_view statistic) {
  // Leaving '=' and '.' out of the allowed characters also lets recordOfName split the written
  // name back exactly.
  if (statistic.empty() || statistic.size() > 32) return false;
  for (char c : statistic)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

}  // namespace

void RecordTapes::keepRun(const Replay& replay, const SetRecords& records) {
  // An error here is not tested: without the folder each write below fails and is logged.
  std::error_code ec;
  fs::create_directories(recordsFolder(), ec);
  for (const auto& [statistic, value] : records) {
    if (!safeName(statistic)) continue;
    const std::string path = recordsFolder() + "/" + statistic + "=" + std::to_string(value) + std::string(kExtension);
    std::string error;
    if (!writeReplayFile(path, replay, error)) {
      log::warning("the run of the record " + statistic + " is not kept: " + error);
      continue;
    }
    // The board's older runs go once the new one is safely written.
    for (const auto& entry : fs::directory_iterator(recordsFolder(), ec)) {
      const auto kept = recordOfName(entry.path().filename().string());
      // Values are not compared: every other run of this board goes, higher or lower. The path
      // test spares the file just written.
      if (kept && kept->first == statistic && entry.path() != fs::path(path)) fs::remove(entry.path(), ec);
    }
  }
}

std::optional<std::string> RecordTapes::replayFor(std::string_view statistic, std::int32_t value) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(recordsFolder(), ec)) {
    const auto kept = recordOfName(entry.path().filename().string());
    // A run that reached more than the asked value also serves: for 1200, a kept 1250 will do and
    // a kept 1100 will not.
    if (!kept || kept->first != statistic || kept->second < value) continue;
    ReplayRead read = readReplayFile(entry.path().string());
    // A run of another simulation is kept but no longer checked: its record waits for a new run.
    if (!read.replay || !read.replay->sameSimulation()) continue;
    const std::vector<std::uint8_t> bytes = encodeReplay(*read.replay);
    return std::string(bytes.begin(), bytes.end());
  }
  return std::nullopt;
}

std::string RecordTapes::ghostPath(int maa) const { return folder_ + "/ghosts/track" + std::to_string(maa) + ".mrp"; }

std::optional<Replay> RecordTapes::boardGhost(int maa) const {
  std::error_code ec;
  if (!fs::exists(ghostPath(maa), ec)) return std::nullopt;
  ReplayRead read = readReplayFile(ghostPath(maa));
  if (!read.replay) log::warning("the board's ghost does not read: " + read.message);
  // The track inside the file must agree with the one in its name, since the ghost is raced on
  // track maa.
  if (!read.replay || !read.replay->sameSimulation() || read.replay->maa != maa) return std::nullopt;
  return read.replay;
}

std::optional<int> RecordTapes::keepGhost(std::string_view bytes, std::string_view rider) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  ReplayRead read = decodeReplay(std::span(data, bytes.size()));
  if (!read.replay) {
    log::warning("the ghost of " + std::string(rider) + " is no replay: " + read.message);
    return std::nullopt;
  }
  // Checked before writing, so a ghost that cannot be raced does not replace one that can.
  if (!read.replay->sameSimulation()) {
    log::warning("the ghost of " + std::string(rider) + " was recorded by another version of the game");
    return std::nullopt;
  }
  std::error_code ec;
  fs::create_directories(folder_ + "/ghosts", ec);
  std::string error;
  // The track comes from the replay itself, and decodeReplay has already bounded it.
  if (!writeReplayFile(ghostPath(read.replay->maa), *read.replay, error)) {
    log::warning("the ghost of " + std::string(rider) + " is not kept: " + error);
    return std::nullopt;
  }
  return read.replay->maa;
}

}  // namespace mopo

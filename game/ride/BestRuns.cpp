/*
 * Decides whether an offered run replaces the stored replay for its track and bike. offer() reads
 * the old replay through best(), compares the outcomes with beats(), and writes the new file if it
 * wins. A replay that is missing or does not read counts as none, so the new run is then written
 * without a comparison.
 */
#include "game/ride/BestRuns.h"

#include <filesystem>

#include "engine/core/Log.h"

namespace mopo {

namespace fs = std::filesystem;

std::string BestRuns::folderFor(const std::string& profilePath) {
  fs::path p(profilePath);
  // /data/profile.db gives /data/profile-replays.
  return (p.parent_path() / (p.stem().string() + "-replays")).string();
}

std::string BestRuns::pathOf(int maa, int mopo) const {
  return (fs::path(folder_) / ("best-" + std::to_string(maa) + "-" + std::to_string(mopo) + ".mrp")).string();
}

bool BestRuns::beats(const ReplayOutcome& a, const ReplayOutcome& b) {
  const bool aPassed = a.ending == RunEnding::Finish && a.passed;
  const bool bPassed = b.ending == RunEnding::Finish && b.passed;
  if (aPassed != bPassed) return aPassed;
  // Strictly greater, so an equal total keeps the older run; two runs that both failed to pass are
  // also ranked by total.
  return a.total > b.total;
}

std::optional<Replay> BestRuns::best(int maa, int mopo) const {
  const std::string path = pathOf(maa, mopo);
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  ReplayRead read = readReplayFile(path);
  if (!read.replay) log::warning("the kept best run does not read: " + read.message);
  return read.replay;
}

bool BestRuns::offer(const Replay& run) {
  const std::string path = pathOf(run.maa, run.mopo);
  if (std::optional<Replay> kept = best(run.maa, run.mopo)) {
    if (kept->sameSimulation() && !beats(run.outcome, kept->outcome)) return false;
    // The move must come before the write below, which would otherwise replace the old file at the
    // same path.
    if (!kept->sameSimulation()) {
      // Kept, though no longer raced.
      const fs::path aside = fs::path(path).replace_extension(".sim" + std::to_string(kept->simulationVersion) + ".mrp");
      std::error_code ec;
      fs::rename(path, aside, ec);
      if (ec) log::warning("cannot move the old best run aside to " + aside.string() + ": " + ec.message());
    }
  }
  std::error_code ec;
  fs::create_directories(folder_, ec);
  std::string error;
  if (!writeReplayFile(path, run, error)) {
    log::warning("the best run was not kept: " + error);
    return false;
  }
  log::info("best run kept: " + path);
  return true;
}

}  // namespace mopo

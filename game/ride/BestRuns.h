#pragma once
// The best run of each track and bike, kept as replay files in a folder beside the profile:
//   <folder>/best-<maa>-<mopo>.mrp
// A run is better when it passed its finish and the kept one did not, or with the same standing a
// higher wheelie total. A kept run of another simulation version is never raced again, so a new run of
// this version takes its place and the old file is moved aside to best-<maa>-<mopo>.sim<N>.mrp, kept.
// Files are written to a temporary file and renamed, so a crash never leaves half a replay.
#include <optional>
#include <string>

#include "game/ride/Replay.h"

namespace mopo {

class BestRuns {
 public:
  explicit BestRuns(std::string folder) : folder_(std::move(folder)) {}

  // The folder for a profile file: "<profile without its extension>-replays" beside it.
  static std::string folderFor(const std::string& profilePath);
  const std::string& folder() const { return folder_; }
  std::string pathOf(int maa, int mopo) const;

  // The kept run of a track and bike, of any simulation version; empty when there is none or it does
  // not read (the reason is logged).
  std::optional<Replay> best(int maa, int mopo) const;
  // Keeps `run` when it beats the kept one (or there is none); true when it was written.
  bool offer(const Replay& run);

  // Whether `a` beats `b`.
  static bool beats(const ReplayOutcome& a, const ReplayOutcome& b);

 private:
  std::string folder_;
};

}  // namespace mopo

#pragma once
// Rides a recorded run again, headless: a fresh game with no window, no sound device, no network and a
// profile of its own holding only what the run was set up with (track, bike, its stages, the daily
// variant), the riding scene built with the run's seed and clock, the recorded pedals fed to the bike
// through its pedal seam frame by frame with the recorded frame lengths, until the run ends. The fresh
// game is unseen (Engine::setUnseen): effects that only feed the screen skip their work.
//
// Stable for its callers (the game's --replay and the back-end's record checks):
//   ReplayedRun replayRun(const Replay& replay);
// It is safe to call from several threads at once, each call with its own game.
#include <optional>
#include <string>

#include "game/ride/Replay.h"
#include "game/ride/RunResult.h"

namespace mopo {

class GameRuntime;

struct ReplayedRun {
  // Why the replay could not be ridden to its end: another simulation version, contents out of range,
  // or frames that ran out before the run ended. Empty when it was.
  std::string error;
  // The run's end as the game computed it, on the fresh profile: its records are this run's own (the
  // longest wheelie, the daily wheelie, the mode total). Empty with an error.
  std::optional<RunResult> result;
  // The replayed run's figures, measured as the recording measured them.
  ReplayOutcome outcome;
  // The run ended, and exactly as recorded.
  bool matches = false;
  bool ok() const { return error.empty(); }
};

ReplayedRun replayRun(const Replay& replay);
// The same in a game the caller keeps (to watch it, to draw it, or to ride many replays without building
// a game for each): its profile is emptied and set up for the run, the riding scene loaded and ridden
// to the run's end. Use a game with a profile in memory: a player's profile would be emptied.
ReplayedRun replayRunIn(GameRuntime& game, const Replay& replay);

// Sets the game up to ride `replay`: its profile (emptied first), its clock and the riding scene with the
// run's seed, the tape playing the replay back. False, with the reason, when it cannot be ridden.
bool startReplay(GameRuntime& game, const Replay& replay, std::string& error);

}  // namespace mopo

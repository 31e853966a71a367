#pragma once
// The end of a run as a value. It is made here from the bike's RunTally once, where the run ends (the
// finish trigger, the crash in the frame step, a long daily wheelie in the physics step), changing the
// bike's state there through the tally; the value goes to its consumers in the bike's late frame step,
// in this order:
//   1. RunBanking: every profile write of the run's end (records, advance, stars, mode record, coins,
//      odometer);
//   2. ResultPanel: the reward labels, the result panel's texts, pictures and animations, the stomp;
//   3. LeaderboardHandOff: a mode record goes to the leaderboard client. This is where a back-end client
//      plugs in: today the client is the scene object "tulos", asked by operation name.
#include <string>

#include "engine/core/Name.h"

namespace mopo {

class GameObject;
class ProfileStore;
class Scene;

enum class RunEnding { Finish, Crash, DailyWheelie };

// The leaderboard board a mode record goes to, and whether the record is new.
enum class ModeBoard { None, DailyNew, DailyOld, ChaseNew, ChaseOld, DeliveryNew, DeliveryOld };

struct RunResult {
  RunEnding ending = RunEnding::Finish;
  int maa = 0;         // the track
  int moponumero = 0;  // the bike
  float total = 0;     // the wheelie total when the run ended
  int target1 = 0;

  // The records of the wheelie in progress (finish and crash): which were beaten, and their values.
  bool newRecord = false;
  bool newBikeRecord = false;
  float record = 0;
  float recordbike = 0;

  // The finish.
  bool passed = false;     // total above target1
  int stars = 0;           // 1 to 3 when passed
  bool firstGold = false;  // three stars while the next track was still locked: one "coins2"
  int nextMaa = 0;         // the track stored for the next run when passed

  // The mode record of the delivery, chase and daily tracks.
  ModeBoard board = ModeBoard::None;
  float modeRecord = 0;  // the record after this run

  // The banking.
  int coins = 0;      // the banked balance
  int paid = 0;       // what the run added to it
  float odometer = 0;
};

// What a run's end reads of the bike and changes on it: the wheelie in progress and the run's finished
// wheelies (both cleared by the banking), the records a run may beat, and the coin balance.
struct RunTally {
  int maa = 0;
  int moponumero = 0;
  int target1 = 0, target2 = 0, target3 = 0;
  float odometer = 0;
  bool keepsBalance = false;  // with a profile store: the banked balance becomes the bike's balance
  float& mytime;
  float& mytimescore;
  int& coins;
  float& record;
  float& recordbike;
  float& mydailyrecord;
  float& mychaserecord;
  float& mypacketrecord;

  float total() const { return mytime + mytimescore; }
};

// The three ends of a run, each the result and its changes to the tally (records, banking). The finish
// needs whether the next track was still locked before it.
RunResult finishResult(RunTally& t, bool nextTrackLocked);
RunResult crashResult(RunTally& t);
RunResult dailyWheelieResult(RunTally& t);
// The overall and the bike record against the wheelie in progress: the beaten ones marked in r and
// raised in the tally.
void recordsInto(RunTally& t, RunResult& r);
// The run is banked into r: every unit of wheelie total is worth 3 coins; the wheelies are cleared.
void bankInto(RunTally& t, RunResult& r);

// The finish's score from r.maa, r.total and r.target1: passed above target1, stars from target2 and
// target3 (inclusive), the next track, and the second currency for the first gold while the next track
// was still locked (`nextTrackLocked`, as stored before the run's end).
void scoreFinish(RunResult& r, int target2, int target3, bool nextTrackLocked);

// The profile writes, in the order the rules give them.
class RunBanking {
 public:
  explicit RunBanking(ProfileStore* profile) : profile_(profile) {}
  void take(const RunResult& r) const;

 private:
  ProfileStore* profile_;
};

// What the player sees: the result panel (its objects are found when a result comes, once per run).
class ResultPanel {
 public:
  // The bike runs the stomp; the reward labels go under the canvas.
  ResultPanel(Scene& scene, GameObject& bike, GameObject* canvas) : scene_(scene), bike_(bike), canvas_(canvas) {}
  void take(const RunResult& r) const;
  // The panel up with "Retry" on its next button: the common part of every result.
  void showForRetry() const;

 private:
  void showFinish(const RunResult& r) const;
  void showModeRecord(const RunResult& r) const;

  Scene& scene_;
  GameObject& bike_;
  GameObject* canvas_;
};

// A mode record to the leaderboard client "tulos", by the client operation of its board.
class LeaderboardHandOff {
 public:
  explicit LeaderboardHandOff(Scene& scene) : scene_(scene) {}
  void take(const RunResult& r) const;
  void send(ModeBoard board) const;

 private:
  Scene& scene_;
};

// The text of the mode-record label, "" for ModeBoard::None.
std::string modeRecordText(const RunResult& r);
// The result panel's title: each ending has its own (a medal, a failed finish, a crash, a mode's end);
// "NEW RECORD!" when a record was beaten, where the new-record label pops out over the same words.
std::string resultTitle(const RunResult& r);
// What the run paid, as the panel shows it ("+1536 COINS", "+1536 COINS   +1 GEM").
std::string resultPaidText(const RunResult& r);

}  // namespace mopo

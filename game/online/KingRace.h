#pragma once
// The king race's rules that need no scene: who holds the crown after a look at the record flags, the
// room score of a total, the score board's text and where a rider's bike starts.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace mopo {

// One record flag as a crown check sees it.
struct FlagSeen {
  float x = 0;
  bool mine = false;  // owned by this device
};

// What a device knows about the crown: its own flag's x at the last check, the furthest other flag
// ever seen (never lowered, even when that rider has gone), and whether it counts itself king.
struct CrownState {
  float mykingix = 0;
  float vastuskingix = 0;
  int oonkokingi = 0;
};

struct CrownOutcome {
  bool holds = false;     // own flag strictly right of every other flag seen so far
  bool newKing = false;   // holds now, did not before the check
  bool lostCrown = false; // held before the check, does not now
};

// Looks at every flag, then decides; oonkokingi follows the outcome.
CrownOutcome checkCrown(CrownState& state, std::span<const FlagSeen> flags);

// The room score of a wheelie total: the nearest integer, halves to the even neighbour.
std::int32_t roomScore(float total);

// The score board: "Scores:\n" then "nick : score/1000\n" for each player in the room's order.
struct BoardRow {
  std::string nickname;
  std::int32_t score = 0;
};
std::string scoreBoardText(std::span<const BoardRow> rows);

// Where a rider's bike starts: two metres to the right of the start place per player in the room.
Vec3 bikeStartPlace(Vec3 startPlace, int playersInRoom);

// The texts of the race's notices.
std::string newKingText(std::string_view profileName);
std::string crownLostText(std::string_view claimant);
std::string wonText(std::string_view winner);
inline constexpr const char* kVictoryText = "Victory...!\n+2 000 coins\n";
inline constexpr int kVictoryCoins = 2000;
inline constexpr float kWinningTotal = 1000;
inline constexpr float kAttemptLength = 10;  // a wheelie longer than this ends the attempt

}  // namespace mopo

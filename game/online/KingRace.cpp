/*
 * Decides from the record flags who holds the crown, and builds the race's score, start place and
 * texts; only checkCrown keeps anything between calls, in the CrownState its caller passes in.
 */
#include "game/online/KingRace.h"

namespace mopo {

CrownOutcome checkCrown(CrownState& s, std::span<const FlagSeen> flags) {
  for (const FlagSeen& f : flags) {
    if (f.mine)
      s.mykingix = f.x;
    else if (f.x > s.vastuskingix)
      s.vastuskingix = f.x;
  }
  CrownOutcome out;
  // A tie does not hold the crown: at 5 against 5 the result is false, and a device that counted
  // itself king loses it.
  out.holds = s.mykingix > s.vastuskingix;
  out.newKing = out.holds && s.oonkokingi == 0;
  out.lostCrown = !out.holds && s.oonkokingi == 1;
  s.oonkokingi = out.holds ? 1 : 0;
  return out;
}

std::int32_t roomScore(float total) { return roundHalfEven(static_cast<double>(total)); }

std::string scoreBoardText(std::span<const BoardRow> rows) {
  std::string text = "Scores:\n";
  for (const BoardRow& r : rows) text += r.nickname + " : " + std::to_string(r.score) + "/1000\n";
  return text;
}

Vec3 bikeStartPlace(Vec3 p, int playersInRoom) { return p + Vec3(2.f * static_cast<float>(playersInRoom), 0, 0); }

std::string newKingText(std::string_view profileName) { return "New King\n" + std::string(profileName); }
std::string crownLostText(std::string_view claimant) { return "Crown lost to\n" + std::string(claimant); }
std::string wonText(std::string_view winner) { return std::string(winner) + " Won...!\n"; }

}  // namespace mopo

#pragma once
// The back-end's check of a record, on the game's own simulation: the replay sent with the record is
// read (trusting nothing), ridden again headless in a fresh game, and must end exactly as it says it
// ended and reach the record's value on its board. mopo-server and the game's own back-end both use it.
//
// Safe to call from several threads at once: each thread rides in a game of its own, made at its first
// check and kept for the next ones.
#include <cstdint>
#include <string_view>

#include "engine/net/backend/RecordChecker.h"

namespace mopo {

// The longest run a check rides: game time past this is refused unridden, so one upload cannot hold a
// checking thread for long.
inline constexpr double kMaxCheckedRunSeconds = 20 * 60;

class ReplayRecordChecker final : public backend::RecordChecker {
 public:
  backend::Verdict check(std::string_view statistic, std::int32_t value, std::string_view replay) override;
};

}  // namespace mopo

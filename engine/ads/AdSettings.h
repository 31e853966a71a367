#pragma once
// The advert settings the app hands to the game through engine.services(): the rewarded advert unit id.
// Set with the flag --ad-unit, else the environment variable MOPO_AD_UNIT, else the built-in default,
// which names the house provider's own rewarded unit.
#include <optional>
#include <string>
#include <string_view>

namespace mopo::ads {

inline constexpr std::string_view kAdUnitFlag = "--ad-unit";
inline constexpr std::string_view kAdUnitEnvironment = "MOPO_AD_UNIT";
inline constexpr std::string_view kDefaultRewardedUnitId = "mopo-house-rewarded";

struct AdSettings {
  std::string rewardedUnitId{kDefaultRewardedUnitId};
};

// The flag's value when given, else $MOPO_AD_UNIT when set and not empty, else the default.
AdSettings resolveAdSettings(const std::optional<std::string>& flagValue = std::nullopt);

}  // namespace mopo::ads

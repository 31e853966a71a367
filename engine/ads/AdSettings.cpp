/*
 * Picks the rewarded unit id by a fixed order of precedence; a flag given as an empty string still
 * wins.
 */
#include "engine/ads/AdSettings.h"

#include <cstdlib>

namespace mopo::ads {

AdSettings resolveAdSettings(const std::optional<std::string>& flagValue) {
  AdSettings settings;
  if (flagValue) {
    settings.rewardedUnitId = *flagValue;
  } else if (const char* env = std::getenv(std::string(kAdUnitEnvironment).c_str()); env && *env) {
    settings.rewardedUnitId = env;
  }
  return settings;
}

}  // namespace mopo::ads

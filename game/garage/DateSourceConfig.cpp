/*
 * Reads the process environment afresh on each call and takes a non-empty value as written.
 */
#include "game/garage/DateSourceConfig.h"

#include <cstdlib>

namespace mopo {

DateSourceConfig DateSourceConfig::fromEnvironment() {
  DateSourceConfig config;
  const char* value = std::getenv(std::string(environmentVariable).c_str());
  if (value && *value) config.url = value;
  return config;
}

}  // namespace mopo

/*
 * Builds the numbered profile keys; saved entries are found by these exact strings, so changing a
 * word or the + 1 in record() would orphan them.
 */
#include "game/profile/ProfileKeys.h"

namespace mopo::keys {

std::string partInUse(int slot, int bike) {
  return "part" + std::to_string(slot) + "inuse" + std::to_string(bike);
}

std::string record(int bike) {
  return "record" + std::to_string(bike + 1);
}

std::string odometer(int bike) {
  return "odometer" + std::to_string(bike);
}

std::string levelStars(int track) {
  return "level" + std::to_string(track) + "stars";
}

std::string unlocked(int track) {
  return "unlocked" + std::to_string(track);
}

}  // namespace mopo::keys

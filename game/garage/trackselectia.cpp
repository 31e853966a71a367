/*
 * Keeps the chosen online track in the profile, reset to 0 at start and overwritten on each press.
 */
#include "game/garage/trackselectia.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"

namespace mopo {

const TypeInfo& trackselectia::staticType() {
  static const TypeInfo t =
      TypeBuilder<trackselectia>("trackselectia").op("selectrack", &trackselectia::selectrack).build();
  return t;
}

void trackselectia::start() {
  profile_ = engine().services().get<ProfileStore>();
  if (!profile_) {
    log::warning("trackselectia on " + gameObject().name() + " has no profile store");
    return;
  }
  // Each visit starts from the first online track.
  profile_->setInt(keys::multitrackis, 0);
}

void trackselectia::selectrack(int trackkk) {
  // Keeps 0 to 4 as they are: 4 stays 4, while 5 and -1 both become 3.
  const int track = trackkk >= 0 && trackkk <= 4 ? trackkk : 3;
  // profile_ is filled in by start, so a call before that stores nothing.
  if (!profile_) return;
  profile_->setInt(keys::multitrackis, track);
  log::info("ggg" + std::to_string(profile_->getInt(keys::multitrackis)));
}

}  // namespace mopo

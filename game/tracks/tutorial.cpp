/*
 * Sends a profile whose stored flag is not 1 to the riding scene: start sets the flag and selects
 * track 0 and bike 0, then starttaa loads the scene one second later.
 */
#include "game/tracks/tutorial.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/Numbering.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"

namespace mopo {

const TypeInfo& tutorial::staticType() {
  static const TypeInfo t = TypeBuilder<tutorial>("tutorial")
                                .routine("starttaa", &tutorial::starttaa)
                                .field("tutotehty", &tutorial::tutotehty)
                                .build();
  return t;
}

void tutorial::start() {
  auto* profile = engine().services().get<ProfileStore>();
  if (!profile) {
    log::warning("tutorial has no profile store");
    return;
  }
  tutotehty = profile->getInt(keys::tutotehty);
  if (tutotehty == 1) return;
  if (GameObject* overlay = gameObject().child(0)) overlay->setActive(true);
  // Stored before the wait, so a later start returns early even if the game closes before the ride
  // loads.
  profile->setInt(keys::tutotehty, 1);
  profile->setInt(keys::mopo, 0);
  profile->setInt(keys::maa, 0);
  gameObject().send(&tutorial::starttaa);
}

Routine tutorial::starttaa() {
  co_await wait(1.f);
  engine().loadScene(kRidingScene);
}

}  // namespace mopo

/*
 * Shows the hint children when the profile lacks the key, and hides them again once the wait in
 * starttaa ends.
 */
#include "game/tracks/tutorialgame.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"

namespace mopo {

const TypeInfo& tutorialgame::staticType() {
  static const TypeInfo t = TypeBuilder<tutorialgame>("tutorialgame").routine("starttaa", &tutorialgame::starttaa).build();
  return t;
}

void tutorialgame::start() {
  auto* profile = engine().services().get<ProfileStore>();
  if (!profile) {
    log::warning("tutorialgame has no profile store");
    return;
  }
  // Only the key's presence counts, whatever value it holds.
  if (profile->hasKey(keys::tutorialgame)) return;
  // Written before the hints appear, so leaving during the wait still uses up their one showing.
  profile->setInt(keys::tutorialgame, 1);
  showHints(true);
  gameObject().send(&tutorialgame::starttaa);
}

Routine tutorialgame::starttaa() {
  co_await wait(8.f);
  showHints(false);
}

// A child that does not exist is skipped, so the object may hold fewer than three.
void tutorialgame::showHints(bool shown) {
  for (int i = 0; i < 3; ++i)
    if (GameObject* hint = gameObject().child(i)) hint->setActive(shown);
}

}  // namespace mopo

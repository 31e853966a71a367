/*
 * Makes one bike the chosen one when its button is pressed. start looks up the store, the play
 * button and the preview once, and clickmee uses whichever of them were found. Each step is
 * checked on its own, so a missing preview does not stop the choice from being stored.
 */
#include "game/garage/selectbike.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "game/garage/GarageNames.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/tracks/bikelogic.h"

namespace mopo {

const TypeInfo& selectbike::staticType() {
  static const TypeInfo t = TypeBuilder<selectbike>("selectbike")
                                .op("clickmee", &selectbike::clickmee)
                                .field("bikenumber", &selectbike::bikenumber)
                                .build();
  return t;
}

void selectbike::start() {
  profile_ = engine().services().get<ProfileStore>();
  Scene& s = scene();
  GameObject* toplay = s.find(garagenames::toplay);
  toplay_ = toplay ? toplay->getComponent<ui::Button>() : nullptr;
  GameObject* bikemenu = s.find(garagenames::bikemenu);
  bikelogic_ = bikemenu ? bikemenu->getComponent<bikelogic>() : nullptr;
  // One warning covers all three parts, so it does not tell which of them is missing.
  if (!profile_ || !toplay_ || !bikelogic_)
    log::warning("selectbike on " + gameObject().name() +
                 " misses the profile store, the button \"toplay\" or `bikelogic` on \"bikemenu\"");
}

void selectbike::clickmee() {
  // 1. The chosen bike.
  if (profile_) profile_->setInt(keys::mopo, bikenumber);
  // 2. Now there is something to ride.
  if (toplay_) toplay_->interactable = true;
  // 3-4. The preview shows it, with its own stages.
  if (bikelogic_) {
    // Must be set before checkbike, which takes no argument and so gets the bike number from this
    // field.
    bikelogic_->selectedbike = bikenumber;
    bikelogic_->checkbike();
  }
}

}  // namespace mopo

#include "game/garage/buyparts.h"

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

namespace {
// Sent by name, not typed: the garage tests stand a counting probe beside the real `sound1` on "sound1".
const Name kSoitadrill("soitadrill");
}  // namespace

const TypeInfo& buyparts::staticType() {
  static const TypeInfo t = TypeBuilder<buyparts>("buyparts")
                                .op("checkmee", &buyparts::checkmee)
                                .op("clickmee", &buyparts::clickmee)
                                .field("mytype", &buyparts::mytype)
                                .field("mynumber", &buyparts::mynumber)
                                .field("moponumero", &buyparts::moponumero)
                                .build();
  return t;
}

void buyparts::start() {
  profile_ = engine().services().get<ProfileStore>();
  button_ = gameObject().getComponent<ui::Button>();
  GameObject* bikemenu = scene().find(garagenames::bikemenu);
  bikelogic_ = bikemenu ? bikemenu->getComponent<bikelogic>() : nullptr;
  sound1_ = scene().find(garagenames::sound1);
  if (!profile_ || !bikelogic_ || !sound1_)
    log::warning("buyparts on " + gameObject().name() +
                 " misses the profile store, `bikelogic` on \"bikemenu\" or \"sound1\"");
  moponumero = profile_ ? profile_->getInt(keys::mopo) : 0;
  if (button_) button_->interactable = true;
}

void buyparts::fitsBike(int bike) {
  moponumero = bike;
  checkmee();
}

void buyparts::checkmee() {
  // Every stage is open; the refresh only has to make sure the button can be pressed. The garage's first
  // refresh may come before this button has started.
  if (!button_) button_ = gameObject().getComponent<ui::Button>();
  if (button_) button_->interactable = true;
}

void buyparts::clickmee() {
  // 1. Fitted, for this bike only.
  if (profile_) profile_->setInt(keys::partInUse(mytype, moponumero), mynumber);
  // 2. The preview is rebuilt with it and marks it.
  if (bikelogic_) bikelogic_->checkbike();
  // 3. The drill, on every press.
  if (sound1_) sound1_->send(kSoitadrill);
}

}  // namespace mopo

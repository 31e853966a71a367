/*
 * Links one track button to the profile. checkme turns the stored stars of mylevel into a label
 * and a picture, and clickme stores mylevel as the chosen track before the bike panel opens. Both
 * call findParts first, so either may run before start. checkme also sets unlocked to 1, whereas a
 * button that is not refreshed depends on the value set in its scene.
 */
#include "game/garage/levelbutton.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/garage/GarageNames.h"
#include "game/garage/Panels.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"

namespace mopo {

const TypeInfo& levelbutton::staticType() {
  static const TypeInfo t = TypeBuilder<levelbutton>("levelbutton")
                                .op("checkme", &levelbutton::checkme)
                                .op("clickme", &levelbutton::clickme)
                                .field("mylevel", &levelbutton::mylevel)
                                .field("unlocked", &levelbutton::unlocked)
                                .field("stars", &levelbutton::stars)
                                .field("star1", &levelbutton::star1)
                                .field("star2", &levelbutton::star2)
                                .field("star3", &levelbutton::star3)
                                .field("tyhja", &levelbutton::tyhja)
                                .build();
  return t;
}

void levelbutton::start() { findParts(); }

// The page fill may refresh a button before it has started, so the parts are found on first need.
void levelbutton::findParts() {
  // Set before the lookups, so they run once even if something is missing. A part added to the
  // object later is therefore not picked up.
  if (found_) return;
  found_ = true;
  profile_ = engine().services().get<ProfileStore>();
  button_ = gameObject().getComponent<ui::Button>();
  GameObject* labelObject = gameObject().child(0);
  GameObject* starObject = gameObject().child(1);
  label_ = labelObject ? labelObject->getComponentInChildren<ui::Text>(true) : nullptr;
  starImage_ = starObject ? starObject->getComponent<ui::Image>() : nullptr;
  bikemenu_ = scene().find(garagenames::bikemenu);
  if (!profile_ || !bikemenu_)
    log::warning("levelbutton on " + gameObject().name() + " misses the profile store or \"bikemenu\"");
}

// Expects mylevel to be set already. With mylevel 4 and two stored stars, the label reads "Level
// 5" and the picture is star2.
void levelbutton::checkme() {
  findParts();
  // 1. The stars earned so far.
  stars = profile_ ? profile_->getInt(keys::levelStars(mylevel)) : 0;
  // 2. Tracks are counted from 1 for the player.
  if (label_) label_->text = "Level " + std::to_string(mylevel + 1);
  else log::warning("levelbutton on " + gameObject().name() + " has no label on its child 0");
  // 3. The star picture; anything but 1 to 3 shows none.
  if (starImage_) {
    switch (stars) {
      case 1: starImage_->setPicture(star1); break;
      case 2: starImage_->setPicture(star2); break;
      case 3: starImage_->setPicture(star3); break;
      default: starImage_->setPicture(tyhja); break;
    }
  } else {
    log::warning("levelbutton on " + gameObject().name() + " has no picture on its child 1");
  }
  // 4. Every page track is open.
  unlocked = 1;
  if (button_) button_->interactable = true;
}

void levelbutton::clickme() {
  // unlocked is 0 by default, so a press does nothing until checkme or a scene value makes it 1.
  if (unlocked != 1) return;
  findParts();
  // Stored before the bike panel opens, because garagemenu::toplay later reads this key to choose
  // the scene.
  if (profile_) profile_->setInt(keys::maa, mylevel);
  if (bikemenu_) showPanel(*bikemenu_);
}

}  // namespace mopo

/*
 * Switches the music on and off and keeps three things in step: the playing source, the label and
 * the stored flag. start takes the state from the profile without touching the player, since musat
 * reads the same flag in its own start. changevoice then flips the state on each press.
 */
#include "game/garage/mutesound.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Text.h"
#include "game/garage/GarageNames.h"
#include "game/garage/musat.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"

namespace mopo {

const TypeInfo& mutesound::staticType() {
  static const TypeInfo t = TypeBuilder<mutesound>("mutesound")
                                .op("changevoice", &mutesound::changevoice)
                                .field("muteison", &mutesound::muteison)
                                .field("onrata", &mutesound::onrata)
                                .build();
  return t;
}

void mutesound::start() {
  profile_ = engine().services().get<ProfileStore>();
  GameObject* music = scene().find(garagenames::musat);
  player_ = music ? music->getComponent<musat>() : nullptr;
  if (!player_) log::warning("mutesound: no music player \"musat\"");
  // Without this flag label_ stays empty, and buttons that carry no text raise no warning.
  if (onrata == 1) {
    // The label is child 0 itself or sits under it.
    GameObject* first = gameObject().childCount() > 0 ? gameObject().child(0) : nullptr;
    label_ = first ? first->getComponentInChildren<ui::Text>(true) : nullptr;
    if (!label_) log::warning("mutesound on " + gameObject().name() + ": no label on child 0");
  }

  // With no profile store the music counts as on.
  const int muted = profile_ ? profile_->getInt(keys::ismuted) : 0;
  muteison = muted;
  if (onrata == 1) setLabel(muted == 1 ? "Music: Off" : "Music: On");
}

// A nonzero muteison counts as muted, so presses go from 0 to 1 and back to 0. The player and the
// store are checked separately, so the choice is still stored when the scene has no player.
void mutesound::changevoice() {
  if (muteison != 0) {
    muteison = 0;
    if (musat* m = player_.get()) m->continueplay();
    if (onrata == 1) setLabel("Music: ON");
    if (profile_) profile_->setInt(keys::ismuted, 0);
  } else {
    muteison = 1;
    if (musat* m = player_.get()) m->stopplay();
    if (onrata == 1) setLabel("Music: OFF");
    if (profile_) profile_->setInt(keys::ismuted, 1);
  }
}

void mutesound::setLabel(const char* text) {
  if (ui::Text* t = label_.get()) t->text = text;
}

}  // namespace mopo

/*
 * Shows a bike's chosen part stages and helmet by walking its direct children and comparing their
 * names. Each part keeps its stage pictures as a run of five children, and the stage number is
 * added to the start of that run. Children with other names are passed over, and a missing picture
 * is skipped silently.
 */
#include "game/online/BikeDress.h"

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "game/online/KingRaceNames.h"

namespace mopo {
namespace {

const Name kWhellB(kingnames::WhellB);
const Name kWheelF(kingnames::WheelF);
const Name kPipes(kingnames::putkiparent);
const Name kDriver(kingnames::Driver);
const Name kHead(kingnames::Head);

void switchChild(GameObject& parent, int index, bool on) {
  if (GameObject* c = parent.child(index)) c->setActive(on);
}
// A stage from another device may be anything; only the five real ones have a picture.
void switchStage(GameObject& parent, int stage, int first) {
  // The child index is first + stage, so tyre stage 3 with first = 5 switches on child 8.
  if (stage >= 0 && stage <= 4) switchChild(parent, first + stage, true);
}

}  // namespace

// Expects the higher stages to be off already, since only the stage-0 pictures are switched off
// here.
void dressStages(GameObject& bike, const VisibleStages& s, int wheelLayer) {
  for (int i = 0; i < bike.childCount(); ++i) {
    GameObject& c = *bike.child(i);
    const Name n = c.nameId();
    if (n == kWhellB) {
      // Off comes before on, because a chosen stage 0 is this same child and would otherwise end
      // up hidden. Rims start at child 0 and tyres at child 5.
      switchChild(c, 5, false);
      switchChild(c, 0, false);
      switchStage(c, s.tyres, 5);
      switchStage(c, s.rims, 0);
      if (wheelLayer >= 0) c.setLayer(wheelLayer);
    } else if (n == kWheelF) {
      switchChild(c, 5, false);
      switchChild(c, 0, false);
      // Only the front wheel has brake pictures, at children 10 to 14.
      switchChild(c, 10, false);
      if (wheelLayer >= 0) c.setLayer(wheelLayer);
      switchStage(c, s.tyres, 5);
      switchStage(c, s.rims, 0);
      switchStage(c, s.brakes, 10);
    } else if (n == kPipes) {
      switchChild(c, 0, false);
      switchStage(c, s.exhaust, 0);
    }
  }
}

// Goes through all matching drivers and heads instead of stopping at the first one. A head without
// a sprite is left as it is.
void setHelmets(GameObject& bike, const std::string& picture, Color tint) {
  for (int i = 0; i < bike.childCount(); ++i) {
    GameObject& driver = *bike.child(i);
    if (driver.nameId() != kDriver) continue;
    for (int j = 0; j < driver.childCount(); ++j) {
      GameObject& head = *driver.child(j);
      if (head.nameId() != kHead) continue;
      // The helmet picture may sit on the head itself or on a child of it.
      if (auto* sprite = head.getComponentInChildren<SpriteRenderer>(true)) {
        sprite->setPicture(picture);
        sprite->color = tint;
      }
    }
  }
}

}  // namespace mopo

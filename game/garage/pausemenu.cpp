#include "game/garage/pausemenu.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/Numbering.h"
#include "game/garage/Panels.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/RideNames.h"

namespace mopo {
namespace {

constexpr BodyConstraints2D kFrozen{true, true, true};

}  // namespace

const TypeInfo& pausemenu::staticType() {
  static const TypeInfo t = TypeBuilder<pausemenu>("pausemenu")
                                .op("showmenu", &pausemenu::showmenu)
                                .op("continuegame", &pausemenu::continuegame)
                                .op("restarttrack", &pausemenu::restarttrack)
                                .op("gotogarage", &pausemenu::gotogarage)
                                .build();
  return t;
}

// Button presses only: the lookups here never run per frame.
GameObject* pausemenu::localBike() const {
  GameObject* bike = scene().find(ridenames::mopo);
  if (!bike) log::warning("pausemenu: no scene object mopo");
  return bike;
}

void pausemenu::resumeTime() { engine().time().timeScale = 1; }

void pausemenu::bank(GameObject* bike) {
  if (auto* car = bike ? bike->getComponent<MobileCarController>() : nullptr) car->tallennarahat();
}

void pausemenu::showmenu() {
  if (GameObject* bike = localBike()) {
    if (auto* body = bike->getComponent<Rigidbody2D>()) body->setConstraints(kFrozen);
  }
  showPanel(gameObject());
}

void pausemenu::continuegame() {
  if (GameObject* bike = localBike()) {
    if (auto* body = bike->getComponent<Rigidbody2D>()) body->setConstraints({});
  }
  resumeTime();
  hidePanel(gameObject());
}

void pausemenu::restarttrack() {
  resumeTime();
  bank(localBike());
  engine().loadScene(kRidingScene);
}

void pausemenu::gotogarage() {
  resumeTime();
  bank(localBike());
  engine().loadScene(kGarageScene);
}

}  // namespace mopo

/*
 * Runs the pause panel through two sets of operations. The local ones find the bike by its scene
 * name and freeze or release its body, while the online ones take the bike the camera follows and
 * never freeze it. Each operation that ends the pause sets the time scale back to 1 first. Those
 * that leave the run bank it before the scene is loaded or the room is left, while the bike can
 * still be looked up.
 */
#include "game/garage/pausemenu.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/Numbering.h"
#include "game/garage/Panels.h"
#include "game/online/OnlinePieces.h"
#include "game/online/RoomLeaving.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/RideNames.h"

namespace mopo {
namespace {

// All three flags are set, which holds the body completely. continuegame passes an empty set to
// undo this.
constexpr BodyConstraints2D kFrozen{true, true, true};

}  // namespace

const TypeInfo& pausemenu::staticType() {
  static const TypeInfo t = TypeBuilder<pausemenu>("pausemenu")
                                .op("showmenu", &pausemenu::showmenu)
                                .op("continuegame", &pausemenu::continuegame)
                                .op("restarttrack", &pausemenu::restarttrack)
                                .op("gotogarage", &pausemenu::gotogarage)
                                .op("showmenuonline", &pausemenu::showmenuonline)
                                .op("continuegameonline", &pausemenu::continuegameonline)
                                .op("restarttrackonline", &pausemenu::restarttrackonline)
                                .op("gotogarageonline", &pausemenu::gotogarageonline)
                                .routine("poisnyt", &pausemenu::poisnyt)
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

// Does nothing for a null bike or one without a controller, so callers can pass a lookup result
// unchecked.
void pausemenu::bank(GameObject* bike) {
  if (auto* car = bike ? bike->getComponent<MobileCarController>() : nullptr) car->tallennarahat();
}

// The panel is shown even when no bike is found, so the player can still leave the scene from it.
void pausemenu::showmenu() {
  if (GameObject* bike = localBike()) {
    if (auto* body = bike->getComponent<Rigidbody2D>()) body->setConstraints(kFrozen);
  }
  showPanel(gameObject());
}

void pausemenu::continuegame() {
  if (GameObject* bike = localBike()) {
    // The empty set clears every flag, including any set before the pause, because showmenu does
    // not remember earlier ones.
    if (auto* body = bike->getComponent<Rigidbody2D>()) body->setConstraints({});
  }
  resumeTime();
  hidePanel(gameObject());
}

void pausemenu::restarttrack() {
  resumeTime();
  // The bike belongs to the running scene, so its money is banked before the load replaces that
  // scene.
  bank(localBike());
  engine().loadScene(kRidingScene);
}

void pausemenu::gotogarage() {
  resumeTime();
  bank(localBike());
  engine().loadScene(kGarageScene);
}

// ---- online ----------------------------------------------------------------------------------------

GameObject* pausemenu::followedBike() const {
  // Gives null when the camera, its FollowedBike component or the bike itself is missing, so
  // callers check the result.
  GameObject* camera = scene().find(Name(ridenames::MainCamera));
  auto* follower = camera ? camera->getComponent<FollowedBike>() : nullptr;
  return follower ? follower->followedBike() : nullptr;
}

void pausemenu::showmenuonline() { showPanel(gameObject()); }

void pausemenu::continuegameonline() {
  resumeTime();
  hidePanel(gameObject());
}

// Resets the bike in place instead of loading the scene again as restarttrack does, so the room is
// kept. The result panel has to be hidden here because it stays in the scene.
void pausemenu::restarttrackonline() {
  resumeTime();
  GameObject* bike = followedBike();
  if (auto* car = bike ? bike->getComponent<MobileCarController>() : nullptr) car->restarttia();
  if (GameObject* result = scene().find(Name(ridenames::voittopanel))) hidePanel(*result);
}

void pausemenu::gotogarageonline() {
  resumeTime();
  // Banking needs a followed bike; without one the room is left all the same.
  bank(followedBike());
  leaveOnlineRoom(engine(), scene());
  startRoutine(poisnyt());
}

// The riding scene keeps running during the wait, and the lobby loads after it.
Routine pausemenu::poisnyt() {
  co_await wait(4.f);
  engine().loadScene(kLobbyScene);
}

}  // namespace mopo

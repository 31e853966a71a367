#include "game/ride/ChaseCatch.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/ride/RideNames.h"
#include "game/ride/TrackPieces.h"

namespace mopo {

namespace {
const Name kPoliceTag(ridenames::policeTag);
const Name kPolice(ridenames::police);
}  // namespace

bool isChaseCar(const GameObject& other) { return other.compareTag(kPoliceTag); }

void caughtByBody(GameObject& car) {
  if (auto* chase = car.getComponentInParent<ChaseCar>()) chase->cutThrottle();
}

void caughtByWheel(Scene& scene, Rigidbody2D* carBody) {
  // A one-off event, so finding the car by name here is fine.
  if (carBody) carBody->setConstraints({true, true, true});
  if (GameObject* police = scene.find(kPolice)) police->destroy();
}

}  // namespace mopo

/*
 * Reads a bike's five fitted stages from the profile and shows them by switching on children of
 * the bike's part parents. showPartStages() turns a stage into a child index by adding the start
 * of its group, and setChild() skips a missing parent or child. The engine stage, slot 1, is read
 * but changes nothing visible here.
 */
#include "game/tracks/PartStages.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/ride/RideNames.h"

namespace mopo {
namespace {

void setChild(GameObject* parent, int index, bool on) {
  if (!parent) return;
  if (GameObject* c = parent->child(index)) c->setActive(on);
}

}  // namespace

PartStages PartStages::ofBike(const ProfileStore* profile, int bike) {
  PartStages s;
  if (!profile) return s;
  for (int slot = 0; slot < 5; ++slot) s.stage[static_cast<std::size_t>(slot)] = profile->getInt(keys::partInUse(slot, bike));
  return s;
}

void showPartStages(Scene& scene, const PartStages& stages, bool withFork) {
  GameObject* fork = withFork ? scene.find(ridenames::etuiskariparent) : nullptr;
  GameObject* exhausts = scene.find(ridenames::putkiparent);
  GameObject* front = scene.find(ridenames::WheelF);
  GameObject* rear = scene.find(ridenames::WhellB);
  const int s0 = stages.stage[0], s2 = stages.stage[2], s3 = stages.stage[3], s4 = stages.stage[4];

  // 1. The defaults go first, so stage 0 ends with the default shown again.
  setChild(fork, 1, false);
  setChild(exhausts, 0, false);
  for (int i : {5, 0, 10}) setChild(front, i, false);
  for (int i : {5, 0}) setChild(rear, i, false);

  // 2. The fitted stages.
  setChild(exhausts, s0, true);
  // The front wheel holds three groups under one parent: rims from child 0, tyres from 5 and
  // brakes from 10. Tyre stage 2, rim stage 1 and brake stage 3 switch on children 7, 1 and 13.
  setChild(front, s2 + 5, true);
  setChild(front, s3, true);
  setChild(front, s4 + 10, true);
  setChild(rear, s2 + 5, true);
  setChild(rear, s3, true);
  // The fork's alternatives start at child 1, so brake stage 0 shows child 1. Without withFork the
  // parent is null and nothing happens.
  setChild(fork, s4 + 1, true);
}

}  // namespace mopo

/*
 * Moves a scenery piece along x once the bike has passed a marker by a set distance. Both the bike
 * reference and the ready flag must be set before anything moves.
 */
#include "game/tracks/takatausta.h"

#include "engine/core/GameObject.h"
#include "engine/core/RefFields.h"
#include "engine/core/Scene.h"
#include "game/ride/RideNames.h"

namespace mopo {
namespace {

const Name kMopo(ridenames::mopo);

}  // namespace

const TypeInfo& takatausta::staticType() {
  static const TypeInfo info = [] {
    TypeInfo t = TypeBuilder<takatausta>("takatausta")
                     .field("erotus", &takatausta::erotus)
                     .field("erotus2", &takatausta::erotus2)
                     .field("ready", &takatausta::ready)
                     .build();
    t.addField(objectRefField("mopo", &takatausta::mopo));
    t.addField(objectRefField("newplace", &takatausta::newplace));
    t.addField(objectRefField("myx", &takatausta::myx));
    return t;
  }();
  return info;
}

void takatausta::followBike(GameObject& bike) {
  mopo = &bike;
  ready = 1;
}

// Finds the bike but leaves ready alone, so arming is left to followBike() or the field's own
// value.
void takatausta::start() { mopo = scene().find(kMopo); }

void takatausta::update() {
  if (ready != 1) return;
  GameObject* bike = mopo.get();
  GameObject* mark = myx.get();
  GameObject* partner = newplace.get();
  if (!bike || !mark || !partner) return;
  // With erotus2 at 30 and myx at x 100, a bike at 131 triggers the jump; with newplace at 200 and
  // erotus 100 the piece lands at 300. Its y and z are kept.
  if (bike->position().x > mark->position().x + erotus2) {
    Vec3 p = gameObject().position();
    p.x = partner->position().x + erotus;
    gameObject().setPosition(p);
  }
}

}  // namespace mopo

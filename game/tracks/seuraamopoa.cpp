#include "game/tracks/seuraamopoa.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RefFields.h"
#include "engine/core/Scene.h"
#include "engine/render/TextMesh.h"
#include "game/Numbering.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/ride/RideNames.h"

namespace mopo {
namespace {

const Name kMopo(ridenames::mopo);
// A name label sits above and behind the bike.
constexpr Vec3 kNameOffset{-2.f, 2.f, 0.f};

}  // namespace

const TypeInfo& seuraamopoa::staticType() {
  static const TypeInfo info = [] {
    TypeInfo t = TypeBuilder<seuraamopoa>("seuraamopoa")
                     .field("ready", &seuraamopoa::ready)
                     .field("isname", &seuraamopoa::isname)
                     .build();
    t.addField(objectRefField("mopo", &seuraamopoa::mopo));
    return t;
  }();
  return info;
}

void seuraamopoa::followBike(GameObject& bike) {
  mopo = &bike;
  ready = 1;
}

void seuraamopoa::start() {
  // Only the local rider's own name label arms itself; the others are armed by their owners.
  if (scene().index() != kRidingScene || isname != 1) return;
  mopo = scene().find(kMopo);
  if (gameObject().childCount() > 0) {
    if (auto* label = gameObject().child(0)->getComponent<TextMesh>()) {
      if (auto* profile = engine().services().get<ProfileStore>()) label->text = profile->getString(keys::myname);
    }
  }
  ready = 1;
}

void seuraamopoa::update() {
  if (ready != 1) return;
  GameObject* bike = mopo.get();
  if (!bike) return;  // a removed bike leaves its follower where it is
  Vec3 p = bike->position();
  gameObject().setPosition(isname != 0 ? p + kNameOffset : p);
}

}  // namespace mopo

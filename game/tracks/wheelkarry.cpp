#include "game/tracks/wheelkarry.h"

#include "engine/core/Log.h"
#include "engine/core/RefFields.h"
#include "engine/core/Scene.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/RideNames.h"

namespace mopo {
namespace {

const Name kBike(ridenames::mopo);
// The barrow rides this far behind the bike's rear wheel.
constexpr Vec3 kBehindRearWheel{-2.f, 0.f, 0.f};

}  // namespace

const TypeInfo& wheelkarry::staticType() {
  using W = wheelkarry;
  static const TypeInfo info = [] {
    TypeInfo t = TypeBuilder<W>("wheelkarry")
                     .field("ready", &W::ready)
                     .readonly("jointtii", [](const W& w) { return Value(refName(w.jointtii)); })
                     .field("myspeed", &W::myspeed)
                     .readonly("mybody", [](const W& w) { return Value(refName(w.mybody)); })
                     .routine("ottaakohteen", &W::ottaakohteen)
                     .build();
    t.addField(objectRefField("mopo", &W::mopo));
    t.addField(objectRefField("takarengas", &W::takarengas));
    t.addField(objectRefField("myrengas", &W::myrengas));
    return t;
  }();
  return info;
}

void wheelkarry::start() { gameObject().send(&wheelkarry::ottaakohteen); }

Routine wheelkarry::ottaakohteen() {
  co_await wait(0.1f);

  // 1. The bike and its rear wheel.
  mopo = scene().find(kBike);
  auto* car = mopo ? mopo->getComponent<MobileCarController>() : nullptr;
  if (!car) {
    log::warning("wheelkarry found no bike to hitch to");
    co_return;
  }
  takarengas = car->takarengas;

  // 2. Behind the rear wheel, 3. on the hinge, 4. hitched.
  if (takarengas) gameObject().setPosition(takarengas->position() + kBehindRearWheel);
  if (jointtii) jointtii->connect(mopo->getComponent<Rigidbody2D>());
  ready = 1;
}

void wheelkarry::update() {
  if (ready != 1 || !mybody) return;
  myspeed = mybody->velocity().length() * 10;
  // The barrow rolls forward, so its wheel turns clockwise, by its speed in degrees per frame.
  if (myrengas) {
    Vec3 e = myrengas->localEulerAngles();
    e.z += -0.1f * myspeed;
    myrengas->setLocalEulerAngles(e);
  }
}

}  // namespace mopo

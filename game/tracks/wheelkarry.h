#pragma once
// The wheelbarrow of the delivery track. It is created loose near the start, hitches itself to the
// bike's body a tenth of a second later, and from then on turns its wheel picture with its speed.
//
// Its packets are the children of the holder "pakettipohja2" (each with a `paketti`); the bike's
// controller throws them out one by one on hard landings.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace mopo {

class HingeJoint2D;
class Rigidbody2D;

class wheelkarry : public Component {
  MOPO_COMPONENT(wheelkarry)
 public:
  Ref<GameObject> mopo;          // the bike, found when hitching
  Ref<GameObject> takarengas;    // the bike's rear wheel (its controller's takarengas)
  int ready = 0;                 // 1 once hitched
  Ref<HingeJoint2D> jointtii;    // scene value: the hinge that is connected to the bike's body
  float myspeed = 0;             // the barrow's speed x 10, refreshed every frame
  Ref<GameObject> myrengas;      // scene value: the wheel picture, turned with the speed
  Ref<Rigidbody2D> mybody;       // scene value: the barrow's body

  void start() override;
  void update() override;  // the wheel turn

  // Hitches up to the bike 0.1 s after the barrow starts.
  Routine ottaakohteen();
};

}  // namespace mopo

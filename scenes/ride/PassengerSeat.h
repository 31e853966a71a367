#pragma once
// Scene content of the riding scene: carries "kyytilaisparent" on the rider's bike. The set-up creates
// the bike before this starts, so at start the passengers' group moves onto the bike, just behind the
// rider's hip, and from then on rides, tilts and flips with it. Which passenger shows is the set-up's
// call (child 0 and child 1, both hidden until seated).
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace mopo {

class PassengerSeat : public Component {
  MOPO_COMPONENT(PassengerSeat)
 public:
  Vec2 behindRider{-0.62f, 0.05f};  // from the rider's hip, in the bike's frame

  void start() override;
};

}  // namespace mopo

#pragma once
// Hands the contacts of a step to components, after the step: first the begins (onCollisionEnter /
// onTriggerEnter), then onCollisionStay for every touching non-trigger pair (including pairs that began
// this step), then the ends (onCollisionExit / onTriggerExit). A trigger pair is one where either side
// is a trigger.
//
// Each side is told on the components of its collider's object and, when that is another object, of
// its body's object. Only started, live components hear (inactive objects hear nothing). Callbacks may
// create or change colliders and bodies: what they cause is recorded and delivered after the next step.
// A collider removed while touching gives no exit on either side.
//
// Events are per collider pair, not per Box2D contact: a wheel rolling from one edge of a chain onto the
// next touches the same collider throughout, so it hears one enter, a stay per step and one exit.
#include <map>
#include <utility>
#include <vector>

#include "engine/physics/ContactRecorder.h"

class b2World;

namespace mopo {

class ContactDelivery {
 public:
  void deliver(ContactRecorder& recorder, b2World& world);

 private:
  enum class Phase { Begin, Stay, End };
  void deliverPair(const ContactSnapshot& s, Phase phase);
  void deliverSide(const ContactSnapshot& s, bool sideA, Phase phase);
  void collectStays(b2World& world);
  // Counts the touching Box2D contacts of a collider pair; true when the count leaves or reaches 0.
  bool pairBegins(const ContactSnapshot& s);
  bool pairEnds(const ContactSnapshot& s);

  using PairKey = std::pair<const void*, const void*>;
  static PairKey keyOf(const ContactSnapshot& s);
  std::map<PairKey, int> touching_;

  std::vector<ContactEvent> begins_;
  std::vector<ContactEvent> ends_;
  std::vector<ContactSnapshot> stays_;
};

}  // namespace mopo

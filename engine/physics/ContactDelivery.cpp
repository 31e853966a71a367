/*
 * Turns the fixture contacts recorded during a step into enter, stay and exit callbacks per
 * collider pair. Begins go out first, then stays read from the world's contact list, then ends. A
 * count of touching contacts, kept from one delivery to the next, reduces many fixture contacts to
 * one enter and one exit. Each pair is told to both sides, first A and then B.
 */
#include "engine/physics/ContactDelivery.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace mopo {

namespace {

// Index loop: a callback may add components to the object it is called on.
template <class Fn>
void forLiveComponents(GameObject& o, Fn&& fn) {
  const auto& list = o.components();
  for (std::size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i].get();
    if (c->started() && c->isLive()) fn(*c);
  }
}

}  // namespace

void ContactDelivery::deliver(ContactRecorder& recorder, b2World& world) {
  recorder.take(begins_, ends_);
  // The count comes first in the condition, so a begin is counted even when a collider is already
  // gone.
  for (const ContactEvent& e : begins_)
    if (pairBegins(e.snapshot) && e.a && e.b) deliverPair(e.snapshot, Phase::Begin);
  collectStays(world);
  for (const ContactSnapshot& s : stays_) deliverPair(s, Phase::Stay);
  // Ends of colliders already gone still count down, so a new collider at the same address starts clean.
  for (const ContactEvent& e : ends_)
    if (pairEnds(e.snapshot) && e.a && e.b) deliverPair(e.snapshot, Phase::End);
}

ContactDelivery::PairKey ContactDelivery::keyOf(const ContactSnapshot& s) {
  // Ordering by address gives one key for a pair whichever way round Box2D reports it.
  const void* a = s.a;
  const void* b = s.b;
  return a < b ? PairKey{a, b} : PairKey{b, a};
}

// If a collider made of two pieces lands on another, the count goes 1, 2 and only the first is an
// enter; on leaving it goes 1, 0 and only the last is an exit.
bool ContactDelivery::pairBegins(const ContactSnapshot& s) { return ++touching_[keyOf(s)] == 1; }

bool ContactDelivery::pairEnds(const ContactSnapshot& s) {
  auto it = touching_.find(keyOf(s));
  // An end without a counted begin is dropped.
  if (it == touching_.end()) return false;
  if (--it->second > 0) return false;
  touching_.erase(it);
  return true;
}

void ContactDelivery::collectStays(b2World& world) {
  // Read every pair before any callback runs: callbacks may rebuild fixtures and so the contact list.
  stays_.clear();
  std::map<PairKey, std::size_t> seen;  // one stay per collider pair, from its first touching contact
  for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
    if (!c->IsTouching() || c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) continue;
    ContactSnapshot s = snapshotOf(*c, true);
    if (!seen.emplace(keyOf(s), stays_.size()).second) continue;
    stays_.push_back(s);
  }
}

void ContactDelivery::deliverPair(const ContactSnapshot& s, Phase phase) {
  deliverSide(s, true, phase);
  deliverSide(s, false, phase);
}

void ContactDelivery::deliverSide(const ContactSnapshot& s, bool sideA, Phase phase) {
  Collider2D& self = *(sideA ? s.a : s.b);
  Collider2D& other = *(sideA ? s.b : s.a);
  GameObject& own = self.gameObject();
  Rigidbody2D* body = self.attachedRigidbody();
  // Null when the body is on the collider's own object, so its components don't hear the event
  // twice.
  GameObject* bodyObject = body && &body->gameObject() != &own ? &body->gameObject() : nullptr;

  if (s.trigger) {
    auto call = [&](Component& c) {
      if (phase == Phase::Begin) c.onTriggerEnter(other);
      else if (phase == Phase::End) c.onTriggerExit(other);
    };
    if (phase == Phase::Stay) return;
    forLiveComponents(own, call);
    if (bodyObject) forLiveComponents(*bodyObject, call);
    return;
  }

  Collision2D col;
  col.collider = &other;
  col.gameObject = &other.gameObject();
  col.rigidbody = other.attachedRigidbody();
  col.ownCollider = &self;
  col.ownRigidbody = body;
  col.points = s.points;
  col.pointCount = s.pointCount;
  // The snapshot's normal points from A to B, so side A gets it reversed: with ground as A and a
  // wheel as B, (0, 1) reaches the ground as (0, -1).
  col.normal = sideA ? -s.normal : s.normal;
  col.relativeVelocity = sideA ? s.velocityB - s.velocityA : s.velocityA - s.velocityB;
  auto call = [&](Component& c) {
    switch (phase) {
      case Phase::Begin: c.onCollisionEnter(col); break;
      case Phase::Stay: c.onCollisionStay(col); break;
      case Phase::End: c.onCollisionExit(col); break;
    }
  };
  forLiveComponents(own, call);
  if (bodyObject) forLiveComponents(*bodyObject, call);
}

}  // namespace mopo

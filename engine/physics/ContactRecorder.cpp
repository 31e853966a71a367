/*
 * Turns Box2D's contact callbacks into queued records. During a step BeginContact and EndContact
 * push snapshots together with Refs to both colliders, and take() later swaps the two queues out
 * to the caller. ShouldCollide answers Box2D's filter question from the colliders themselves.
 */
#include "engine/physics/ContactRecorder.h"

#include "engine/physics/Box2DConvert.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/LayerMatrix.h"

namespace mopo {

namespace {

Collider2D* colliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

}  // namespace

ContactSnapshot snapshotOf(b2Contact& contact, bool withPoints) {
  b2Fixture* fa = contact.GetFixtureA();
  b2Fixture* fb = contact.GetFixtureB();
  ContactSnapshot s;
  s.a = colliderOf(fa);
  s.b = colliderOf(fb);
  s.trigger = fa->IsSensor() || fb->IsSensor();
  b2Body* ba = fa->GetBody();
  b2Body* bb = fb->GetBody();
  b2Vec2 at = ba->GetPosition();
  b2Vec2 bt = bb->GetPosition();
  if (withPoints && !s.trigger) {
    b2WorldManifold wm;
    contact.GetWorldManifold(&wm);
    s.pointCount = contact.GetManifold()->pointCount;
    for (int i = 0; i < s.pointCount; ++i) s.points[static_cast<std::size_t>(i)] = fromB2(wm.points[i]);
    s.normal = fromB2(wm.normal);
    // Reading both velocities at the touch point makes spin count: a wheel of radius 0.5 moving at
    // (2, 0) and turning at -4 rad/s has zero velocity where it meets the ground below.
    if (s.pointCount > 0) at = bt = wm.points[0];
  }
  s.velocityA = fromB2(ba->GetLinearVelocityFromWorldPoint(at));
  s.velocityB = fromB2(bb->GetLinearVelocityFromWorldPoint(bt));
  return s;
}

void ContactRecorder::BeginContact(b2Contact* contact) {
  ContactSnapshot s = snapshotOf(*contact, true);
  begins_.push_back({s, Ref<Collider2D>(s.a), Ref<Collider2D>(s.b)});
}

void ContactRecorder::EndContact(b2Contact* contact) {
  ContactSnapshot s = snapshotOf(*contact, false);
  ends_.push_back({s, Ref<Collider2D>(s.a), Ref<Collider2D>(s.b)});
}

bool ContactRecorder::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  const Collider2D* ca = colliderOf(a);
  const Collider2D* cb = colliderOf(b);
  // This override stands in for Box2D's default test of category and mask bits.
  return ca->collides() && cb->collides() && layers_.collides(ca->filterLayer(), cb->filterLayer());
}

void ContactRecorder::take(std::vector<ContactEvent>& begins, std::vector<ContactEvent>& ends) {
  // Clear before swapping, or the caller's old events would land in the queues and be handed out
  // again.
  begins.clear();
  ends.clear();
  begins.swap(begins_);
  ends.swap(ends_);
}

}  // namespace mopo

/*
 * Places small follower components in an empty scene, moves the thing they follow by hand and
 * checks where they stand after the next frame. Covered are the label or effect that sticks to a
 * bike, the pair of background movers that leapfrog ahead of it, the name label that stays upright
 * over a tilting parent, and the part that turns away from a target. The bike followers and the
 * movers hold still until their ready flag is set; the other two work without one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/TextMesh.h"
#include "game/profile/ProfileKeys.h"
#include "game/tracks/RearLookAt.h"
#include "tests/scenes/game/tracks/TrackScene.h"
#include "game/tracks/nimifollow.h"
#include "game/tracks/seuraamopoa.h"
#include "game/tracks/takatausta.h"

namespace mopo {
namespace {

// Compares world positions with a small tolerance and names the object, since several followers
// are checked in one test.
void expectAt(const GameObject& o, Vec3 expected) {
  Vec3 p = o.position();
  EXPECT_NEAR(p.x, expected.x, 1e-4) << o.name();
  EXPECT_NEAR(p.y, expected.y, 1e-4) << o.name();
  EXPECT_NEAR(p.z, expected.z, 1e-4) << o.name();
}

// A follower built like the name label template: a text label as child 0.
seuraamopoa& makeFollower(test::TrackScene& world, const char* name, int isname, Vec3 at = {7, 7, 1}) {
  GameObject& o = world.object(name, at);
  world.object("label", {}, &o).addComponent<TextMesh>("?");
  auto& f = o.addComponent<seuraamopoa>();
  f.isname = isname;
  return f;
}

// Arming at start takes both scene index 1 and isname 1; the other cases change one of the two and
// must leave everything as it was.
TEST(SeuraamopoaTest, OnlyTheLocalNameLabelArmsItselfAtStart) {
  struct Case {
    int sceneIndex, isname;
    bool armed;
  };
  for (Case c : {Case{1, 1, true}, Case{1, 0, false}, Case{3, 1, false}, Case{0, 1, false}}) {
    // A new game for each case, because the scene index is fixed when the scene is loaded.
    test::TrackScene world(c.sceneIndex);
    // Set before the frames run, as the follower copies the name into its label when it arms
    // itself.
    world.runtime.profile().setString(keys::myname, "Ville");
    GameObject& bike = world.object("mopo", {10, 0, 0});
    seuraamopoa& f = makeFollower(world, "playernamefolloow", c.isname);
    world.frames(2);
    SCOPED_TRACE("scene " + std::to_string(c.sceneIndex) + " isname " + std::to_string(c.isname));
    EXPECT_EQ(f.ready, c.armed ? 1 : 0);
    EXPECT_EQ(f.mopo.get(), c.armed ? &bike : nullptr);
    EXPECT_EQ(f.gameObject().child(0)->getComponent<TextMesh>()->text, c.armed ? "Ville" : "?");
    // Armed, the label stands at the bike's (10, 0, 0) plus (-2, 2, 0); otherwise it stays where
    // it was created.
    expectAt(f.gameObject(), c.armed ? Vec3{8, 2, 0} : Vec3{7, 7, 1});
  }
}

TEST(SeuraamopoaTest, ArmedFollowerSticksToTheBikeUntilTheBikeIsGone) {
  test::TrackScene world;
  GameObject& bike = world.object("bike", {0, 0, 0});
  seuraamopoa& rays = makeFollower(world, "Rays", 0);
  seuraamopoa& label = makeFollower(world, "onlinelippu2", 2);  // any non-zero isname sits above and behind
  world.frames(1);
  expectAt(rays.gameObject(), {7, 7, 1});  // waits to be armed
  // Arming by hand takes both the bike and the flag, as neither follower arms itself at start.
  for (seuraamopoa* f : {&rays, &label}) {
    f->mopo = &bike;
    f->ready = 1;
  }
  for (Vec3 at : {Vec3{5, 1, 0}, Vec3{40.5f, -3, 2}}) {
    bike.setPosition(at);
    world.frames(1);
    expectAt(rays.gameObject(), at);
    // The depth is taken from the bike as well: a bike at (40.5, -3, 2) puts the label at (38.5,
    // -1, 2).
    expectAt(label.gameObject(), at + Vec3{-2, 2, 0});
  }
  // Once the bike is gone, the followers must keep their last place instead of reading a destroyed
  // object.
  bike.destroy();
  world.frames(3);
  expectAt(rays.gameObject(), {40.5f, -3, 2});
  expectAt(label.gameObject(), {38.5f, -1, 2});
}

// Two movers of one strip, each naming itself as myx and the other as newplace.
struct Strip {
  // Both objects have to exist before the wiring below, because setting a field by name looks the
  // object up in the scene.
  explicit Strip(test::TrackScene& world, float y = 4, float z = 5) {
    a = &world.object("takaliikkuja", {0, y, z}).addComponent<takatausta>();
    b = &world.object("takaliikkuja2", {100, y, z}).addComponent<takatausta>();
    // Wired by name, the way a scripted run or a scene file sets them.
    const TypeInfo& t = takatausta::staticType();
    EXPECT_TRUE(t.findField("myx")->set(*a, std::string("takaliikkuja")));
    EXPECT_TRUE(t.findField("newplace")->set(*a, std::string("takaliikkuja2")));
    EXPECT_TRUE(t.findField("myx")->set(*b, std::string("takaliikkuja2")));
    EXPECT_TRUE(t.findField("newplace")->set(*b, std::string("takaliikkuja")));
    // A name that matches no object is refused, and b must keep the partner set above for the
    // leapfrog to work.
    EXPECT_FALSE(t.findField("myx")->set(*b, std::string("no such object")));
    // Reading the field gives back the object's name, the same form in which it was set.
    EXPECT_EQ(t.findField("newplace")->get(*a), Value{std::string("takaliikkuja2")});
  }
  // Arms both movers together; the fields are public, so a test can also change the distances of
  // one mover first.
  void arm() { a->ready = b->ready = 1; }
  float ax() const { return a->gameObject().position().x; }
  float bx() const { return b->gameObject().position().x; }
  takatausta* a;
  takatausta* b;
};

TEST(TakataustaTest, MoversLeapfrogAheadOfTheBike) {
  test::TrackScene world;
  GameObject& bike = world.object("mopo", {0, 0, 0});
  Strip strip(world);
  world.frames(1);
  EXPECT_EQ(strip.a->mopo.get(), &bike);  // found at start, but not armed yet
  bike.setPosition({50, 0, 0});
  world.frames(1);
  EXPECT_EQ(strip.ax(), 0.f);
  strip.arm();
  // Each mover jumps 100 ahead of its partner once the bike is 30 past it.
  struct Case {
    float bikeX, ax, bx;
  };
  // The limit is strict: at 30 nothing moves, at 30.5 mover a goes to 100 + 100 = 200. Mover b, at
  // 100, waits until the bike is past 130 and then goes to 200 + 100 = 300, and so on in turn.
  for (Case c : {Case{10, 0, 100}, Case{30, 0, 100}, Case{30.5f, 200, 100}, Case{129, 200, 100},
                 Case{131, 200, 300}, Case{231, 400, 300}, Case{331, 400, 500}}) {
    bike.setPosition({c.bikeX, 0, 0});
    world.frames(1);
    EXPECT_EQ(strip.ax(), c.ax) << "bike at " << c.bikeX;
    EXPECT_EQ(strip.bx(), c.bx) << "bike at " << c.bikeX;
    EXPECT_GT(std::max(strip.ax(), strip.bx()), c.bikeX);  // scenery never runs out
  }
  EXPECT_EQ(strip.a->gameObject().position().y, 4.f);
  EXPECT_EQ(strip.a->gameObject().position().z, 5.f);
}

TEST(TakataustaTest, MoverArmedFarBehindJumpsOnItsFirstArmedFrame) {
  test::TrackScene world;
  world.object("mopo", {45, 0, 0});
  Strip strip(world, 0, 0);
  // erotus is the jump ahead of the partner and erotus2 how far the bike must be past the mover.
  // With the bike at 45, a jumps to 100 + 60 = 160, where the usual distance would give 200; b at
  // 100 has not been passed.
  strip.a->erotus = 60;
  strip.a->erotus2 = 10;
  world.frames(1);
  EXPECT_EQ(strip.ax(), 0.f);
  strip.arm();
  world.frames(1);
  EXPECT_EQ(strip.ax(), 160.f);
  EXPECT_EQ(strip.bx(), 100.f);
}

TEST(NimifollowTest, LabelStaysUprightAboveATiltingParent) {
  test::TrackScene world;
  GameObject& parent = world.object("bike", {5, 1, 0});
  GameObject& label = world.object("name", {}, &parent);
  label.addComponent<nimifollow>();
  for (float tilt : {0.f, 30.f, 135.f, 300.f}) {
    parent.setRotationZ(tilt);
    // The parent moves as well as tilts, so the label has to be placed anew each frame: 3 above
    // the parent in world space, whatever the tilt.
    parent.setPosition({5 + tilt, 1, 0});
    world.frames(1);
    EXPECT_NEAR(label.rotationZ(), 0.f, 1e-3) << "tilt " << tilt;
    expectAt(label, {5 + tilt, 4, 0});
  }
}

TEST(RearLookAtTest, RightAxisPointsAwayFromTheTarget) {
  test::TrackScene world;
  GameObject& part = world.object("exhaust", {0, 0, 0});
  auto& look = part.addComponent<RearLookAt>();
  world.frames(1);  // no target: nothing happens
  EXPECT_EQ(part.rotationZ(), 0.f);
  GameObject& target = world.object("rear", {0, 0, 0});
  look.target = &target;
  struct Case {
    Vec3 target;
    float angle;
  };
  // The angle is the direction from the target to the part, counted from 0 to 360. A target at (1,
  // 1) with the part at the origin gives (-1, -1), which is 225 degrees.
  for (Case c : {Case{{-3, 0, 0}, 0.f}, Case{{0, -2, 0}, 90.f}, Case{{4, 0, 0}, 180.f}, Case{{1, 1, 0}, 225.f},
                 Case{{-1, 1, 0}, 315.f}}) {
    target.setPosition(c.target);
    world.frames(1);
    EXPECT_NEAR(part.rotationZ(), c.angle, 1e-3) << "target " << c.target.x << "," << c.target.y;
    // The local x axis, seen in the world, is the direction from the target to the part.
    Vec3 right = part.localToWorld().applyLinear({1, 0, 0});
    Vec2 away = (part.position() - target.position()).xy();
    // A cross product of 0 means the two directions are parallel, and a positive dot product rules
    // out the opposite one; either check alone would let a wrong angle through.
    EXPECT_NEAR(right.x * away.y - right.y * away.x, 0.f, 1e-4);
    EXPECT_GT(right.x * away.x + right.y * away.y, 0.f);
  }
}

}  // namespace
}  // namespace mopo

#include "game/tracks/flaganim.h"

#include <gtest/gtest.h>

#include "engine/render/PictureSource.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/scenes/game/tracks/TrackScene.h"

namespace mopo {
namespace {

// With vaihtonumero 200 a picture changes every 201 steps in the order 1, 2, 0, 1 ..., picture 2 held
// for 402 steps (the index goes to -1 for one period and the picture stays).
TEST(Flag, FlipsEvery201StepsHoldingPictureTwoForTwoPeriods) {
  test::TrackScene world;
  GameObject& o = world.object("flag");
  auto& sprite = o.addComponent<SpriteRenderer>("coin");
  auto& flag = o.addComponent<flaganim>();
  flag.kuvat = {"coin", "coin10", "fuel"};
  PictureSource& art = world.runtime.pictures();
  auto shows = [&](const char* name) { return sprite.picture() == art.find(name); };

  struct Change {
    int step;
    int index;
    const char* picture;
  };
  const Change changes[] = {{201, 1, "coin10"}, {402, 2, "fuel"}, {603, -1, "fuel"}, {804, 0, "coin"}, {1005, 1, "coin10"}};
  int done = 0;
  for (const Change& c : changes) {
    SCOPED_TRACE(c.step);
    world.steps(c.step - 1 - done);
    const int before = flag.numeromenossa;
    EXPECT_FLOAT_EQ(flag.mytimer, 200.f);
    world.steps(1);
    done = c.step;
    EXPECT_NE(flag.numeromenossa, before);
    EXPECT_EQ(flag.numeromenossa, c.index);
    EXPECT_EQ(flag.mytimer, 0.f);
    EXPECT_TRUE(shows(c.picture));
  }
}

// Too few pictures for the cycle: the picture stays instead of reading past the list.
TEST(Flag, AShortListKeepsThePicture) {
  test::TrackScene world;
  GameObject& o = world.object("flag");
  auto& sprite = o.addComponent<SpriteRenderer>("coin");
  auto& flag = o.addComponent<flaganim>();
  flag.kuvat = {"coin", "coin10"};
  flag.vaihtonumero = 0;  // a change every step
  world.steps(2);
  EXPECT_EQ(flag.numeromenossa, 2);
  EXPECT_EQ(sprite.picture(), world.runtime.pictures().find("coin10"));
}

}  // namespace
}  // namespace mopo

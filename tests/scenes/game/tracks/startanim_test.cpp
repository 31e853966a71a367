#include "game/tracks/startanim.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Widgets.h"
#include "tests/scenes/game/tracks/TrackScene.h"

namespace mopo {
namespace {

// With vaihtonumero 200: pictures 1 to 5 at every 201st step, then picture 5 stays for 452 steps in
// all (one more period and the 251 steps from -50) before picture 0, and the cycle starts again.
TEST(StartSign, ShowsOneToFiveThenHoldsFiveFor452Steps) {
  test::TrackScene world;
  GameObject& canvas = ui::makeCanvas(world.scene(), "Canvas");
  GameObject& o = world.object("sign", {}, &canvas);
  auto& image = o.addComponent<ui::Image>("p0");
  image.pictureOptional = true;
  auto& sign = o.addComponent<startanim>();
  sign.kuvat = {"p0", "p1", "p2", "p3", "p4", "p5"};

  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    world.steps(200);
    EXPECT_EQ(image.picture, "p" + std::to_string(k - 1));
    world.steps(1);
    EXPECT_EQ(sign.numeromenossa, k);
    EXPECT_EQ(image.picture, "p" + std::to_string(k));
  }
  world.steps(201);
  EXPECT_EQ(sign.numeromenossa, -1);
  EXPECT_EQ(sign.mytimer, -50.f);
  world.steps(250);
  EXPECT_EQ(image.picture, "p5") << "picture 5 left early";
  world.steps(1);  // the 452nd step with picture 5
  EXPECT_EQ(sign.numeromenossa, 0);
  EXPECT_EQ(image.picture, "p0");
  world.steps(201);
  EXPECT_EQ(image.picture, "p1");
}

}  // namespace
}  // namespace mopo

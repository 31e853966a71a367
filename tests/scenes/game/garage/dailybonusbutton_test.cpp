#include "game/garage/dailybonusbutton.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/scenes/game/garage/DailyBonusScene.h"
#include "game/profile/ProfileKeys.h"

namespace mopo {
namespace {

using test::DailyBonusScene;

// The button to press swells from 1 to 1.4 and back as a triangle wave of game time (period 8/3 s), once
// per physics step; it keeps its last size when pressed, and a button not offered never moves.
TEST(DailyBonusButton, PulsesWhileItIsTheOneToPress) {
  DailyBonusScene garage;
  garage.visit();
  garage.visit();
  dailybonusbutton& offered = garage.day(1);
  ASSERT_EQ(offered.toimii, 1);
  GameObject& o = garage.dayObject(1);
  const double step = garage.engine().time().fixedDeltaTime;

  double maxScale = 0, minScale = 10;
  for (int i = 0; i < 200; ++i) {  // 4 s: a full swell and a half
    garage.runtime.frames(1, static_cast<float>(step));
    const double t = static_cast<double>(garage.engine().time().stepCount) * step;
    const double p = 0.4 - std::fabs(std::fmod(0.3 * t, 0.8) - 0.4);
    ASSERT_NEAR(o.localScale().x, 1 + p, 1e-3) << "t=" << t;
    ASSERT_EQ(o.localScale().y, o.localScale().x);
    ASSERT_EQ(o.localScale().z, 0.f);
    maxScale = std::max(maxScale, static_cast<double>(o.localScale().x));
    minScale = std::min(minScale, static_cast<double>(o.localScale().x));
  }
  EXPECT_NEAR(maxScale, 1.4, 0.01);
  EXPECT_NEAR(minScale, 1.0, 0.01);
  EXPECT_EQ(garage.dayObject(2).localScale(), (Vec3{1, 1, 1}));

  ASSERT_TRUE(garage.runtime.uiInput().clickElement(o));
  const Vec3 held = o.localScale();
  garage.runtime.frames(30, static_cast<float>(step));
  EXPECT_EQ(o.localScale(), held);
}

// A day button that was not offered is disabled: a click does not reach it and pays nothing.
TEST(DailyBonusButton, ButtonsNotOfferedCannotBePressed) {
  DailyBonusScene garage;
  garage.visit();
  garage.visit();
  ASSERT_TRUE(garage.menuShown());
  EXPECT_FALSE(garage.runtime.uiInput().clickElement(garage.dayObject(2)));
  EXPECT_EQ(garage.profile().getInt(keys::coins), 0);
  EXPECT_TRUE(garage.menuShown());
  EXPECT_EQ(garage.day(1).toimii, 1);
}

}  // namespace
}  // namespace mopo

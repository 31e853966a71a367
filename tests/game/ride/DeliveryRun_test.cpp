// The delivery track's landing rule on plain counters.
#include "game/ride/DeliveryRun.h"

#include <gtest/gtest.h>

namespace mopo {
namespace {

// The first three ints are fed in, the rest is what must come out: the two flags returned and the
// same counters after the call.
struct LandingCase {
  const char* name;
  int ready, tippuijuuri, tomahdykset;  // before
  bool thrown, lastLoss;
  int readyAfter, tippuijuuriAfter, tomahdyksetAfter;
};

class HardLanding : public ::testing::TestWithParam<LandingCase> {};

TEST_P(HardLanding, ThrowsOnlyWhenArmedAndCoolAndTheFourthLossEndsTheMode) {
  const LandingCase& c = GetParam();
  int ready = c.ready, tippuijuuri = c.tippuijuuri, tomahdykset = c.tomahdykset;
  // The braces bind the three locals by reference, which is how the call can change them and the
  // checks below can read the result.
  const PacketLanding l = hardLanding({ready, tippuijuuri, tomahdykset});
  EXPECT_EQ(l.thrown, c.thrown);
  EXPECT_EQ(l.lastLoss, c.lastLoss);
  EXPECT_EQ(ready, c.readyAfter);
  EXPECT_EQ(tippuijuuri, c.tippuijuuriAfter);
  EXPECT_EQ(tomahdykset, c.tomahdyksetAfter);
}

// A throw needs ready set and tippuijuuri at 0. It sets tippuijuuri to 1 and adds one to
// tomahdykset, so 2 becomes 3 and the mode goes on, while 3 becomes 4, clears ready and reports
// the last loss.
INSTANTIATE_TEST_SUITE_P(Counters, HardLanding,
                         ::testing::Values(LandingCase{"NotArmed", 0, 0, 0, false, false, 0, 0, 0},
                                           LandingCase{"CoolingDown", 1, 1, 1, false, false, 1, 1, 1},
                                           LandingCase{"FirstLoss", 1, 0, 0, true, false, 1, 1, 1},
                                           LandingCase{"ThirdLossGoesOn", 1, 0, 2, true, false, 1, 1, 3},
                                           LandingCase{"FourthLossDisarms", 1, 0, 3, true, true, 0, 1, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mopo

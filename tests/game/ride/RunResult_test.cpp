// The finish's score on plain values.
#include "game/ride/RunResult.h"

#include <gtest/gtest.h>

namespace mopo {
namespace {

struct ScoreCase {
  const char* name;
  int maa;
  float total;
  bool nextLocked;
  bool passed;
  int stars, nextMaa;
  bool firstGold;
};

class FinishScore : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(FinishScore, TargetsGiveStarsTheNextTrackAndTheFirstGold) {
  const ScoreCase& c = GetParam();
  RunResult r;
  r.maa = c.maa;
  r.total = c.total;
  r.target1 = 480;
  scoreFinish(r, 515, 530, c.nextLocked);
  EXPECT_EQ(r.passed, c.passed);
  EXPECT_EQ(r.stars, c.stars);
  EXPECT_EQ(r.nextMaa, c.nextMaa);
  EXPECT_EQ(r.firstGold, c.firstGold);
}

INSTANTIATE_TEST_SUITE_P(
    Finishes, FinishScore,
    ::testing::Values(ScoreCase{"ExactlyTheFirstTargetFails", 3, 480, true, false, 0, 0, false},
                      ScoreCase{"JustAboveIsBronze", 3, 480.1f, true, true, 1, 4, false},
                      ScoreCase{"TheSecondTargetIsSilver", 3, 515, true, true, 2, 4, false},
                      ScoreCase{"TheThirdTargetIsGold", 3, 530, true, true, 3, 4, true},
                      ScoreCase{"AGoldWithTheNextTrackOpenPaysNothing", 3, 600, false, true, 3, 4, false},
                      ScoreCase{"Track189AdvancesTo190", 189, 600, true, true, 3, 190, true},
                      ScoreCase{"Track190OpensTheChase", 190, 600, true, true, 3, 999, true},
                      ScoreCase{"Track998OpensTheChaseBeforeItsStars", 998, 600, true, true, 3, 999, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mopo

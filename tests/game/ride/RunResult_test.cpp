// The finish's score on plain values.
#include "game/ride/RunResult.h"

#include <gtest/gtest.h>

namespace mopo {
namespace {

// The first three values after the name go into scoreFinish and the last four are what it must
// leave in the result. The rows below fill the fields by position, so a changed order changes what
// each row means.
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
  // The first target travels in the result, the other two as arguments. The rows show that the
  // first must be beaten (480 fails, 480.1 passes) while the others only need to be reached (515
  // is silver, 530 is gold).
  r.target1 = 480;
  scoreFinish(r, 515, 530, c.nextLocked);
  EXPECT_EQ(r.passed, c.passed);
  EXPECT_EQ(r.stars, c.stars);
  EXPECT_EQ(r.nextMaa, c.nextMaa);
  EXPECT_EQ(r.firstGold, c.firstGold);
}

// A failed run leaves nextMaa at 0. Otherwise 3 leads to 4 and 189 to 190, but 190 and 998 both
// jump to 999. firstGold needs three stars and a locked next track, and 998 stays without it even
// then.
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

// A run's end changes the bike through its tally: the beaten records rise, the wheelies are banked and
// cleared, and the balance becomes the banked one only where a profile keeps it.
TEST(RunTallyWrites, AChaseCrashRaisesTheRecordsAndBanksTheWheelies) {
  for (bool keepsBalance : {true, false}) {
    SCOPED_TRACE(keepsBalance ? "with a profile" : "without a profile");
    // The tally works on these variables themselves, so they are declared inside the loop to give
    // both passes the same start. The total is 12 + 30 = 42 and beats the chase record of 41. The
    // other two records are measured against mytime alone: 12 beats 10 but not 20.
    float mytime = 12, mytimescore = 30, record = 10, recordbike = 20, daily = 0, chase = 41, packet = 0;
    int coins = 5;
    RunTally t{.maa = 999, .moponumero = 2, .target1 = 500, .target2 = 600, .target3 = 700, .odometer = 7,
               .keepsBalance = keepsBalance, .mytime = mytime, .mytimescore = mytimescore, .coins = coins,
               .record = record, .recordbike = recordbike, .mydailyrecord = daily, .mychaserecord = chase,
               .mypacketrecord = packet};
    const RunResult r = crashResult(t);
    EXPECT_FLOAT_EQ(r.total, 42);
    EXPECT_TRUE(r.newRecord);
    EXPECT_FALSE(r.newBikeRecord);
    EXPECT_FLOAT_EQ(record, 12);
    EXPECT_FLOAT_EQ(recordbike, 20);
    EXPECT_EQ(r.board, ModeBoard::ChaseNew);
    EXPECT_FLOAT_EQ(chase, 42);
    EXPECT_EQ(r.coins, 131);  // 42 x 3 + 5
    EXPECT_EQ(r.paid, 126);
    // The result reports 131 in both passes; only the write back to the balance depends on
    // keepsBalance.
    EXPECT_EQ(coins, keepsBalance ? 131 : 5);
    EXPECT_FLOAT_EQ(mytime, 0);
    EXPECT_FLOAT_EQ(mytimescore, 0);
  }
}

// Each ending says what it was, and the panel says what the run paid, gems included.
TEST(ResultPanelText, EachEndingHasItsTitleAndThePanelSaysWhatTheRunPaid) {
  struct Case {
    RunEnding ending;
    int maa;
    bool passed;
    int stars;
    bool newRecord;
    const char* title;
  };
  // The last row differs from the plain crash on 3 only in newRecord, so that flag outranks the
  // crash title.
  const Case cases[] = {
      {RunEnding::Finish, 3, true, 3, false, "GOLD MEDAL!"},
      {RunEnding::Finish, 3, true, 2, false, "SILVER MEDAL!"},
      {RunEnding::Finish, 3, true, 1, false, "BRONZE MEDAL!"},
      {RunEnding::Finish, 3, false, 0, false, "NOT QUITE!"},
      {RunEnding::Crash, 3, false, 0, false, "WIPED OUT!"},
      {RunEnding::Crash, 999, false, 0, false, "CHASE OVER"},
      {RunEnding::Crash, 997, false, 0, false, "DELIVERY OVER"},
      {RunEnding::DailyWheelie, 998, false, 0, false, "DAILY RUN"},
      {RunEnding::Crash, 3, false, 0, true, "NEW RECORD!"},  // the new-record label pops out of it
  };
  for (const Case& c : cases) {
    RunResult r;
    r.ending = c.ending;
    r.maa = c.maa;
    r.passed = c.passed;
    r.stars = c.stars;
    r.newRecord = c.newRecord;
    EXPECT_EQ(resultTitle(r), c.title) << c.maa << " " << c.stars;
  }
  RunResult paid;
  paid.paid = 1536;
  EXPECT_EQ(resultPaidText(paid), "+1536 COINS");
  paid.firstGold = true;
  EXPECT_EQ(resultPaidText(paid), "+1536 COINS   +1 GEM");
  // The reset also clears firstGold, which would otherwise add the gem to the singular text.
  paid = {};
  paid.paid = 1;
  EXPECT_EQ(resultPaidText(paid), "+1 COIN");
}

}  // namespace
}  // namespace mopo

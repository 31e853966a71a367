// The end of a run through the compact riding scene: the finish (stars, medal, advance, unlock, texts),
// the crash with mode records, the daily result, and banking coins and odometer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/ride/CarDieTrigger.h"
#include "game/ride/RunResult.h"
#include "game/tracks/trackmanager.h"
#include "tests/scenes/game/ride/RidingTestScene.h"

namespace mopo::test {
namespace {

// The result panel and the set-up's medal pictures, added to the compact scene after it loads.
struct ResultPanel {
  // Takes a world that has been loaded, since it hangs its objects on that world's canvas and
  // scene. The bare pointers it keeps lead into that scene, so it has to go before the world does.
  explicit ResultPanel(RidingTestScene& w) {
    Scene& s = w.scene();
    GameObject& canvas = *w.canvas;
    panel = &ui::makePanel(canvas, "voittopanel", {600, 400});
    // Parked far off so that shown() stays false until the end of a run moves the panel to exactly
    // (0, 0, 0).
    panel->setLocalPosition({9990, 9990, 0});
    back = &ui::makePanel(*panel, "voittobackimage", {600, 400});
    back->getComponent<ui::Image>()->pictureOptional = true;
    back->addComponent<Animation>().addClip(AnimationClip::scalePulse("Pulse", 0.3f, 1.1f));
    // Creation order matters here: the tests reach these labels by index, as child(2) and
    // child(3). They start inactive, so an active one was switched on by the end of the run.
    for (int i = 0; i < 4; ++i) {
      GameObject& c = ui::makeLabel(*back, "back" + std::to_string(i), "", {300, 40});
      c.setActive(false);
    }
    medal = &ui::makePanel(*panel, "victoryimage", {120, 120});
    medal->getComponent<ui::Image>()->pictureOptional = true;
    medal->addComponent<Animation>().addClip(AnimationClip::scalePulse("Pulse", 0.3f, 1.1f));
    text = ui::makeLabel(*panel, "victorytext", "", {500, 200}).getComponent<ui::Text>();
    next = ui::makeLabel(*panel, "nextlevelbuttontext", "Next", {200, 50}).getComponent<ui::Text>();
    // Only its medal pictures are used here; its own set-up stays off.
    auto& tm = s.createObject("trackmanager").addComponent<trackmanager>();
    tm.enabled = false;
    // These three names are what medalPicture() returns later: one star gives ruskee, two give
    // hopee and three give kulta.
    tm.ruskee = "medal_bronze";
    tm.hopee = "medal_silver";
    tm.kulta = "medal_gold";
  }
  std::string medalPicture() const { return medal->getComponent<ui::Image>()->picture; }
  bool shown() const { return panel->localPosition() == Vec3{0, 0, 0}; }

  GameObject* panel;
  GameObject* back;
  GameObject* medal;
  ui::Text* text;
  ui::Text* next;
};

class RunEnd : public ::testing::Test {
 protected:
  // The order counts. The track number goes into the profile before load(), the panel needs the
  // loaded scene, and the targets are written after the first step so that they replace whatever
  // the loading and start-up left there. Anything else a test wants in the profile is set before
  // this call.
  void start(int track, float total) {
    world.profile().setInt(keys::maa, track);
    world.load();
    world.steps(1);
    result.emplace(world);
    // With these targets 480.5 earns one star, 515 two and 530 three, while exactly 480 fails.
    world.car->target1 = 480;
    world.car->target2 = 515;
    world.car->target3 = 530;
    world.car->mytimescore = total;
  }
  // A finish trigger over the bike: the next step enters it.
  void finish() {
    // Placed at the bike's present position, so the bike need not ride anywhere. Call it after
    // start(), which loads the bike.
    GameObject& line = world.scene().createObject("maali");
    line.setTag("maali");
    line.setPosition(world.bike->position());
    line.addComponent<BoxCollider2D>(Vec2{4, 4}).setTrigger(true);
    world.steps(2);
  }
  void crash() {
    // Raises the crash flag by hand, with no sensor or collision involved. One step is enough: the
    // tests read the panel and the profile straight afterwards.
    world.car->_isFliped = true;
    world.steps(1);
  }
  ProfileStore& profile() { return world.profile(); }

  // Declared before the panel, so it is destroyed after it; the panel's pointers lead into this
  // world.
  RidingTestScene world;
  // Optional because it can't be built until start() has loaded the scene.
  std::optional<ResultPanel> result;
};

TEST_F(RunEnd, PassedFinishStoresAdvanceStarUnlockAndShowsTheBronze) {
  start(0, 512);
  finish();
  // elossa falls to 0 when the run ends; it is 1 while the run goes on.
  EXPECT_EQ(world.car->elossa, 0);
  EXPECT_EQ(profile().getInt("maa"), 1);
  // 512 lies above the first target, 480, and below the second, 515, hence one star.
  EXPECT_EQ(profile().getInt("level0stars"), 1);
  EXPECT_EQ(profile().getInt("unlocked1"), 1);
  // The text counts levels from 1, so track 0 reads as Level 1.
  EXPECT_EQ(result->text->text, "Level 1 Complete\nTotal Wheelie: 512");
  EXPECT_EQ(result->medalPicture(), "medal_bronze");
  EXPECT_TRUE(result->shown());
  EXPECT_EQ(world.body->constraints().freezeX && world.body->constraints().freezeY &&
                world.body->constraints().freezeRotation,
            true);
  // Banked: 512 x 3 coins.
  EXPECT_EQ(profile().getInt("coins"), 1536);
  // Banking clears the score it has paid for, so banking again can't pay for it twice.
  EXPECT_EQ(world.car->mytimescore, 0);
}

// One finish on track 5: the total, whether track 6 was open beforehand, and the stars, medal and
// second currency that should follow.
struct StarCase {
  float total;
  bool nextUnlocked;
  int stars;
  const char* picture;
  int coins2;
};

class FinishStars : public RunEnd, public ::testing::WithParamInterface<StarCase> {};

TEST_P(FinishStars, ThresholdsAreInclusiveAndTheFirstGoldPaysTheSecondCurrency) {
  const StarCase c = GetParam();
  // Whether the next track is still locked decides if a gold counts as the first one, so the flag
  // has to be in the profile before the finish opens that track.
  profile().setInt("unlocked6", c.nextUnlocked ? 1 : 0);
  start(5, c.total);
  finish();
  EXPECT_EQ(profile().getInt("level5stars"), c.stars);
  EXPECT_EQ(result->medalPicture(), c.picture);
  EXPECT_EQ(profile().getInt("coins2"), c.coins2);
  // Labels 2 and 3 come on together, and just when the second currency is paid; three stars alone
  // don't light them.
  EXPECT_EQ(result->back->child(2)->activeSelf(), c.coins2 == 1);
  EXPECT_EQ(result->back->child(3)->activeSelf(), c.coins2 == 1);
}

// The values sit on and beside the limits: 515 reaches the second target and 529.9 still falls
// short of the third. The first target differs from the other two, as it must be exceeded. The two
// runs at 530 differ only in the next track's lock, and that decides between 1 and 0 of the second
// currency.
INSTANTIATE_TEST_SUITE_P(Totals, FinishStars,
                         ::testing::Values(StarCase{480.5f, false, 1, "medal_bronze", 0},
                                           StarCase{515, false, 2, "medal_silver", 0},
                                           StarCase{529.9f, false, 2, "medal_silver", 0},
                                           StarCase{530, false, 3, "medal_gold", 1},
                                           StarCase{530, true, 3, "medal_gold", 0}));

// The first target has to be beaten, not just met: 480 against 480 leaves the track number where
// it was and writes no star key at all. The panel still comes up, with Retry on its button.
TEST_F(RunEnd, TotalEqualToTheFirstTargetFails) {
  start(3, 480);
  finish();
  EXPECT_EQ(result->text->text, "Level Failed\n\nWheelie: 480/480");
  EXPECT_EQ(result->next->text, "Retry");
  EXPECT_EQ(profile().getInt("maa"), 3);
  EXPECT_FALSE(profile().hasKey("level3stars"));
  EXPECT_TRUE(result->shown());
}

TEST_F(RunEnd, AdvanceStopsAfterTrack189AndOpensTheChase) {
  // Each track gets a world of its own, as the fixture's helpers work on the one world they hold.
  // 189 moves on to 190 as usual, but 190 jumps to 999 instead of 191 and unlocks it.
  for (int track : {189, 190}) {
    RidingTestScene w;
    w.profile().setInt(keys::maa, track);
    w.load();
    w.steps(1);
    ResultPanel panel(w);
    // The targets are left as loading set them, so 800 has to beat the first target of both tracks
    // for the advance to happen.
    w.car->mytimescore = 800;
    GameObject& line = w.scene().createObject("maali");
    line.setTag("maali");
    line.setPosition(w.bike->position());
    line.addComponent<BoxCollider2D>(Vec2{4, 4}).setTrigger(true);
    w.steps(2);
    EXPECT_EQ(w.profile().getInt("maa"), track == 189 ? 190 : 999) << track;
    EXPECT_EQ(w.profile().getInt("unlocked999"), track == 189 ? 0 : 1) << track;
  }
}

TEST_F(RunEnd, FinishRunsOnceAndTheStompFollows) {
  start(0, 600);
  finish();
  // 600 x 3 = 1800 coins by now. If the second touch banked again, the 50 set below would add 150.
  const int coinsAfter = profile().getInt("coins");
  world.car->mytimescore = 50;  // even if something scored afterwards, a second touch ends nothing
  // A new trigger is needed because the bike is already inside the first one and would not enter
  // it again.
  GameObject& again = world.scene().createObject("maali");
  again.setTag("maali");
  again.setPosition(world.bike->position());
  again.addComponent<BoxCollider2D>(Vec2{4, 4}).setTrigger(true);
  world.steps(2);
  EXPECT_EQ(profile().getInt("coins"), coinsAfter);
}

// The shown total drops the fraction, 100.4 to 100, but the coins are worked out from the full
// value: 100.4 x 3 = 301.2, banked as 301. The mode record keys must not even be created on such a
// track.
TEST_F(RunEnd, CrashOnAnOrdinaryTrackShowsTheCrashAndBanksButNoModeRecord) {
  start(12, 100.4f);
  crash();
  EXPECT_EQ(result->text->text, "Crashed\n\nWheelie: 100");
  EXPECT_EQ(result->next->text, "Retry");
  EXPECT_TRUE(result->shown());
  EXPECT_EQ(profile().getInt("coins"), 301);
  EXPECT_FALSE(profile().hasKey("mychaserecord"));
  EXPECT_FALSE(profile().hasKey("mypacketrecord"));
  EXPECT_FALSE(result->back->child(2)->activeSelf());
}

// A crash on a mode track: the record before the run, the run's total, the profile key, and the
// record and label text expected afterwards.
struct ModeCase {
  int track;
  float stored;
  float total;
  const char* key;
  float expected;
  const char* label;
};

class CrashModeRecord : public RunEnd, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(CrashModeRecord, StrictlyBetterTotalReplacesTheRecordAndTheLabelShowsIt) {
  const ModeCase c = GetParam();
  // Stored before start() so that the record is already there when the scene loads.
  profile().setFloat(c.key, c.stored);
  start(c.track, c.total);
  // Counted after loading, so warnings from the set-up don't enter the difference checked below.
  const int warningsBefore = log::warningCount();
  crash();
  EXPECT_FLOAT_EQ(profile().getFloat(c.key), c.expected);
  GameObject* label = result->back->child(2);
  EXPECT_TRUE(label->activeSelf());
  // The label gives the record as it stands after the run, not the run's own total: 120 against a
  // stored 300 still reads 300.
  EXPECT_EQ(label->getComponent<ui::Text>()->text, c.label);
  EXPECT_EQ(label->getComponent<ui::Text>()->fontSize, 10.f);
  // No leaderboard client in this scene: one warning, and the run still ends cleanly.
  EXPECT_EQ(log::warningCount() - warningsBefore, 1);
}

// Track 999 uses the chase record and 997 the packet record. An equal total leaves 250 in place
// either way; which board it is sent to is checked in RunResults.
INSTANTIATE_TEST_SUITE_P(
    Modes, CrashModeRecord,
    ::testing::Values(ModeCase{999, 200, 250, "mychaserecord", 250, "My chase record: 250"},
                      ModeCase{999, 250, 250, "mychaserecord", 250, "My chase record: 250"},
                      ModeCase{997, 300, 120, "mypacketrecord", 300, "My packet record: 300"},
                      ModeCase{997, 0, 42, "mypacketrecord", 42, "My packet record: 42"}));

TEST_F(RunEnd, BankingRoundsHalvesToEvenAndStoresTheOdometer) {
  struct Case {
    int coins;
    float score, time;
    int expected;
  };
  // Score and time both pay three coins a unit, and rounding comes after they are added to the
  // coins held. So 1 + 0.5 x 3 = 2.5 goes to 2, where rounding the 1.5 first would give 3.
  // Likewise 120 + 121.5 = 241.5 goes to 242, and 2 + 1.5 = 3.5 goes to 4.
  for (Case c : {Case{120, 40.5f, 0, 242}, Case{1, 0.5f, 0, 2}, Case{2, 0, 0.5f, 4}, Case{0, 0, 0, 0}}) {
    RidingTestScene w;
    w.load();
    w.steps(1);
    w.car->coins = c.coins;
    w.car->mytimescore = c.score;
    w.car->mytime = c.time;
    w.car->odometer = 12.25f;
    // Called directly, so banking is tested without a finish or a crash.
    w.car->tallennarahat();
    EXPECT_EQ(w.profile().getInt("coins"), c.expected) << c.coins << " " << c.score;
    // The car's own count takes on the new balance too, so a later banking starts from it.
    EXPECT_EQ(w.car->coins, c.expected);
    EXPECT_FLOAT_EQ(w.profile().getFloat("odometer0"), 12.25f);
    // Banking again stores the same balance.
    w.car->tallennarahat();
    EXPECT_EQ(w.profile().getInt("coins"), c.expected);
  }
}

TEST_F(RunEnd, DailyWheelieAboveTenEndsWithTheDailyRecordAndBanks) {
  struct Case {
    float stored, wheelie, expected;
    const char* label;
  };
  for (Case c : {Case{30, 20, 30, "My daily record: 30"}, Case{10, 20, 20, "My daily record: 20"}}) {
    RidingTestScene w;
    w.profile().setInt(keys::maa, 998);
    // The two cases start on either side of the wheelie of 20: a stored 30 stays, a stored 10
    // gives way.
    w.profile().setFloat("dailyrecord", c.stored);
    w.load();
    w.steps(1);
    ResultPanel panel(w);
    // A wheelie of 20 comes down on the flat: both wheels touch while it is in progress.
    w.car->eturengasoliylhaal = 1;
    w.car->mytime = c.wheelie;
    w.steps(1);
    EXPECT_FLOAT_EQ(w.profile().getFloat("dailyrecord"), c.expected);
    EXPECT_TRUE(panel.shown());
    EXPECT_EQ(panel.back->child(2)->getComponent<ui::Text>()->text, c.label);
    // 20 x 3 = 60 is banked whether or not the record was beaten.
    EXPECT_EQ(w.profile().getInt("coins"), 60);
    // The daily result does not end the run.
    EXPECT_EQ(w.car->elossa, 1);
  }
}

// The leaderboard client as the hand-off sees it: operations by name.
class LeaderboardProbe : public Component {
  MOPO_COMPONENT(LeaderboardProbe)
 public:
  // Calls in order of arrival, each noted as the tail of its operation's name, so a repeated or
  // wrong hand-off shows up in the comparison.
  std::vector<std::string> calls;
  void daily() { calls.push_back("2"); }
  void dailyOld() { calls.push_back("2b"); }
  void chase() { calls.push_back("2c"); }
  void chaseOld() { calls.push_back("2bc"); }
  void delivery() { calls.push_back("2cc"); }
  void deliveryOld() { calls.push_back("2bcc"); }
};
// The operation names are the contract with the code that ends a run, which reaches the client
// through them. Those without a b in the tail stand for a new record, those with a b for a run
// that set none.
const TypeInfo& LeaderboardProbe::staticType() {
  using P = LeaderboardProbe;
  static const TypeInfo t = TypeBuilder<P>("LeaderboardProbe")
                                .op("gotoleadernowsaveta2", &P::daily)
                                .op("gotoleadernowsaveta2b", &P::dailyOld)
                                .op("gotoleadernowsaveta2c", &P::chase)
                                .op("gotoleadernowsaveta2bc", &P::chaseOld)
                                .op("gotoleadernowsaveta2cc", &P::delivery)
                                .op("gotoleadernowsaveta2bcc", &P::deliveryOld)
                                .build();
  return t;
}

// How the test brings the run to its end; the ending that the game reports for it is a separate
// expectation in ResultCase.
enum class EndBy { Finish, Crash, DailyWheelie };

struct ResultCase {
  const char* name;
  int track;
  EndBy by;
  float stored;  // the mode record before
  float total;
  RunEnding ending;
  ModeBoard board;
  const char* clientCall;  // "" when nothing is handed off
  int coins;               // banked: total x 3
};

class RunResults : public RunEnd, public ::testing::WithParamInterface<ResultCase> {};

// Each end of a run gives one result; its consumers have it by the end of that frame: the profile,
// the panel and, for a mode record, one call of the leaderboard client.
TEST_P(RunResults, OneResultPerEndHandedToBankingPanelAndLeaderboard) {
  const ResultCase& c = GetParam();
  // The same value goes under all three keys, and before start(), so a case needn't say which
  // record its track uses.
  for (const char* key : {"mychaserecord", "mypacketrecord", "dailyrecord"}) profile().setFloat(key, c.stored);
  start(c.track, c.total);
  // With this client in the scene the hand-off has a receiver; CrashModeRecord covers the same
  // crash without one, where a warning is logged instead.
  auto& client = world.scene().createObject("tulos").addComponent<LeaderboardProbe>();
  ASSERT_FALSE(world.car->lastRunResult());
  switch (c.by) {
    case EndBy::Finish: finish(); break;
    case EndBy::Crash: crash(); break;
    case EndBy::DailyWheelie:
      // start() put the total into the score, but here it has to count as a wheelie in progress.
      // Left in both places, 20 would bank (20 + 20) x 3 = 120 instead of 60.
      world.car->mytimescore = 0;
      world.car->mytime = c.total;
      world.car->eturengasoliylhaal = 1;
      world.steps(1);  // the front comes down on the flat
      break;
  }
  ASSERT_TRUE(world.car->lastRunResult());
  const RunResult& r = *world.car->lastRunResult();
  EXPECT_EQ(r.ending, c.ending);
  EXPECT_EQ(r.maa, c.track);
  EXPECT_FLOAT_EQ(r.total, c.total);
  EXPECT_EQ(r.board, c.board);
  EXPECT_EQ(r.coins, c.coins);
  EXPECT_EQ(profile().getInt("coins"), c.coins);
  EXPECT_TRUE(result->shown());
  // An empty clientCall must become an empty list, not a list holding one empty string.
  const std::vector<std::string> expected =
      *c.clientCall ? std::vector<std::string>{c.clientCall} : std::vector<std::string>{};
  EXPECT_EQ(client.calls, expected);
  // Further frames after the end must not hand the same result over again.
  world.steps(3);
  EXPECT_EQ(client.calls, expected) << "a result is handed on once";
}

// An equal chase total, 250 against 250, goes to the old board, so a record has to be beaten
// outright. The names become test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Ends, RunResults,
    ::testing::Values(
        ResultCase{"Finish", 4, EndBy::Finish, 0, 512, RunEnding::Finish, ModeBoard::None, "", 1536},
        ResultCase{"CrashOnAnOrdinaryTrack", 4, EndBy::Crash, 0, 100, RunEnding::Crash, ModeBoard::None, "", 300},
        ResultCase{"ChaseRecord", 999, EndBy::Crash, 200, 250, RunEnding::Crash, ModeBoard::ChaseNew, "2c", 750},
        ResultCase{"ChaseEqualIsNoRecord", 999, EndBy::Crash, 250, 250, RunEnding::Crash, ModeBoard::ChaseOld, "2bc", 750},
        ResultCase{"DeliveryRecord", 997, EndBy::Crash, 10, 42, RunEnding::Crash, ModeBoard::DeliveryNew, "2cc", 126},
        ResultCase{"DeliveryNoRecord", 997, EndBy::Crash, 300, 42, RunEnding::Crash, ModeBoard::DeliveryOld, "2bcc", 126},
        ResultCase{"DailyRecord", 998, EndBy::DailyWheelie, 10, 20, RunEnding::DailyWheelie, ModeBoard::DailyNew, "2", 60},
        ResultCase{"DailyNoRecord", 998, EndBy::DailyWheelie, 30, 20, RunEnding::DailyWheelie, ModeBoard::DailyOld, "2b", 60}),
    [](const auto& info) { return std::string(info.param.name); });

// Finishing the daily track advances to the chase and opens it first, so its three stars never find the
// next track locked.
TEST_F(RunEnd, AThreeStarFinishOfTrack998OpensTheChaseAndPaysNoSecondCurrency) {
  start(998, 600);
  finish();
  EXPECT_EQ(profile().getInt("maa"), 999);
  EXPECT_EQ(profile().getInt("unlocked999"), 1);
  EXPECT_EQ(profile().getInt("level998stars"), 3);
  EXPECT_EQ(profile().getInt("coins2"), 0);
  // 600 earns three stars, yet the result doesn't count as a first gold, because 999 is already
  // open when that is judged.
  EXPECT_FALSE(world.car->lastRunResult()->firstGold);
}

// Whether the crash sensor or the bike's controller was added first must not decide whether, or when,
// a run ends: the sensor writes the crash flag every frame, and a police catch or a packet loss sets the
// same flag.
enum class CrashBy { Police, PacketLoss, Ground };

struct CrashOrderCase {
  const char* name;
  CrashBy by;
};

class CrashWhateverTheOrder : public ::testing::TestWithParam<CrashOrderCase> {
 protected:
  // Frames from the cause to the end of the run (-1: it never ended).
  static int framesToEnd(CrashBy by, bool sensorFirst) {
    // No ground and no gravity, so the bike doesn't fall or land and the cause chosen below is
    // what ends the run.
    RideOptions o;
    o.ground = false;
    o.gravity = false;
    CarDieTrigger* sensor = nullptr;
    // Passed to the scene as a callback, and it fills in the sensor pointer when it runs; the
    // pointer is null until then.
    auto addSensor = [&sensor](GameObject& bike) {
      GameObject& d = bike.scene().createObject("DieCollider");
      // Well above the bike and without gravity, so the sensor stays clear until a case moves it.
      d.setPosition({0, 5, 0});
      d.addComponent<Rigidbody2D>().setGravityScale(0);
      d.addComponent<BoxCollider2D>(Vec2{0.4f, 0.4f}).setTrigger(true);
      sensor = &d.addComponent<CarDieTrigger>();
    };
    (sensorFirst ? o.dressFirst : o.dress) = addSensor;
    RidingTestScene world(o);
    world.load();
    // Wired up after load(), when both the sensor and the car exist, and before the first step.
    sensor->_carM = world.car;
    world.steps(2);

    Scene& s = world.scene();
    switch (by) {
      case CrashBy::Police: {
        GameObject& car = s.createObject("police");
        car.setTag("police");
        car.setPosition({0.3f, 1.2f});  // over the bike's frame
        car.addComponent<BoxCollider2D>(Vec2{1, 0.6f});
        break;
      }
      case CrashBy::PacketLoss:
        world.bike->send(Name("pakettikuolee"));
        break;
      case CrashBy::Ground: {
        GameObject& ground = s.createObject("ground");
        ground.setTag("Ground");
        ground.setPosition({20, 5});
        ground.addComponent<BoxCollider2D>(Vec2{2, 2});
        // The sensor is moved to the ground rather than the ground to the bike, so the sensor
        // alone makes contact.
        sensor->gameObject().setPosition({20, 5, 0});
        break;
      }
    }
    // The first step after the cause counts as frame 1. The limit of 100 keeps a run that doesn't
    // end from looping forever.
    for (int frame = 1; frame <= 100; ++frame) {
      world.steps(1);
      if (world.car->elossa == 0) return frame;
    }
    return -1;
  }
};

TEST_P(CrashWhateverTheOrder, TheRunEndsInTheSameFrame) {
  const int controllerFirst = framesToEnd(GetParam().by, false);
  const int sensorFirst = framesToEnd(GetParam().by, true);
  // Without this check, two runs that both failed to end would compare equal, -1 with -1, and
  // pass.
  EXPECT_NE(controllerFirst, -1) << "the run never ended";
  EXPECT_EQ(sensorFirst, controllerFirst);
}

INSTANTIATE_TEST_SUITE_P(RunEnd, CrashWhateverTheOrder,
                         ::testing::Values(CrashOrderCase{"PoliceCatch", CrashBy::Police},
                                           CrashOrderCase{"PacketLoss", CrashBy::PacketLoss},
                                           CrashOrderCase{"Ground", CrashBy::Ground}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mopo::test

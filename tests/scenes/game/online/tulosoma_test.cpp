// The back-end client's chains against the real back-end in this process: what each chain sends, the log
// lines of its steps and failures, the board label's text, and the 5 s wait on game time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/net/backend/BackendClient.h"
#include "engine/net/backend/InstallKey.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/online/RecordReplays.h"
#include "game/online/recoverycode.h"
#include "game/garage/GarageNames.h"
#include "game/online/tulosoma.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "scenes/GameRuntime.h"
#include "services/backend/EmbeddedBackend.h"

namespace mopo {
namespace {

constexpr int kScene = 44;  // an index no real scene uses

std::string freshFolder() {
  char pattern[] = "/tmp/mopo-tulosoma-XXXXXX";
  return mkdtemp(pattern);
}

backend::ServiceConfig unlimited() {
  backend::ServiceConfig c;
  c.ticketRate = c.addressRate = 0;
  return c;
}

class Tulosoma : public ::testing::Test {
 protected:
  Tulosoma() : Tulosoma(unlimited()) {}
  explicit Tulosoma(backend::ServiceConfig config)
      : folder(freshFolder()),
        server(folder + "/backend.db", config, 2),
        runtime(RuntimeConfig{.backendUrl = server.url()}) {
    log::setSink([this](log::Level, std::string_view line) { lines.emplace_back(line); });
    engine().registerScene(kScene, "tulosoma-test", [](Scene& s) {
      GameObject& o = s.createObject("tulos");
      auto& client = o.addComponent<tulosoma>();
      client.leadertext = &o.addComponent<ui::Text>("");
      client.placetext = &s.createObject("place", &o).addComponent<ui::Text>("");
    });
    runtime.profile().setString(keys::myname, "Gamer17");
    engine().loadSceneNow(kScene);
    runtime.frames(1);
  }
  ~Tulosoma() override {
    log::setSink(nullptr);
    std::filesystem::remove_all(folder);
  }

  Engine& engine() { return runtime.engine(); }
  tulosoma& client() { return *engine().scene()->find(Name("tulos"))->getComponent<tulosoma>(); }
  std::string label() { return engine().scene()->find(Name("tulos"))->getComponent<ui::Text>()->text; }
  // Runs the handlers of every request in flight, and of the requests they send, without game time.
  void settle() {
    net::BackendClient& backend = *runtime.backend();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (backend.pending() > 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      backend.runCompleted();
    }
  }
  // The real garage, as a returning player, with its RANKS panel open.
  Scene& openRanks() {
    runtime.profile().setInt(keys::tutotehty, 1);
    EXPECT_TRUE(engine().loadSceneNow(0));
    runtime.frames(40);
    Scene& garage = *engine().scene();
    EXPECT_TRUE(runtime.uiInput().clickElement(*garage.find(Name("rankingbutton"))));
    settle();
    return garage;
  }
  bool logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  // Another player on the boards, with no display name unless given one.
  void otherPlayer(const std::string& statistic, int value, const std::string& id = "another-players-id",
                   const std::string& name = "") {
    net::BackendClient other(engine(), server.url());
    other.login(
        id, true,
        [&](const backend::LoginReply&) {
          other.updateStatistics({{statistic, value}}, [](const backend::Json&) {}, [](const backend::Error&) {});
          if (!name.empty()) other.updateDisplayName(name, [](const backend::Json&) {}, [](const backend::Error&) {});
        },
        [](const backend::Error&) {});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (other.pending() > 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      other.runCompleted();
    }
  }

  std::string folder;
  backend::EmbeddedBackend server;
  GameRuntime runtime;
  std::vector<std::string> lines;
};

TEST(TulosomaValues, RecordsRoundHalfToEvenAndStayIn32Bits) {
  struct Case {
    float record;
    std::int32_t sent;
  };
  for (const Case& c : std::vector<Case>{{12.5f, 12}, {13.5f, 14}, {-2.5f, -2}, {0.f, 0}, {312.4f, 312},
                                         {1e12f, 2147483647}, {-1e12f, -2147483647 - 1}}) {
    EXPECT_EQ(statisticValue(c.record), c.sent) << c.record;
  }
}

// A new daily record goes up, the name after it, and the board comes 5 s of game time later.
TEST_F(Tulosoma, NewDailyRecordLoadsTheBoardFiveSecondsAfterTheName) {
  otherPlayer("dailywheelie", 95);
  runtime.profile().setFloat(keys::dailyrecord, 312.5f);
  client().gotoleadernowsaveta2();
  EXPECT_EQ(label(), "Daily Top 10\n\nLoading..");
  settle();
  for (const char* line : {"Congratulations, y", "User statistics updated", "lataankohta"}) EXPECT_TRUE(logged(line)) << line;
  runtime.frames(290);  // 4.83 s
  settle();
  EXPECT_EQ(label(), "Daily Top 10\n\nLoading..");
  runtime.frames(20);
  settle();
  EXPECT_EQ(label(), "Daily Top 10\n1.   Gamer17:    312 M.\n2.   Noname:    95 M.");
  EXPECT_TRUE(logged("0. Gamer17 312M."));
  EXPECT_TRUE(logged("1.  95M."));
  EXPECT_EQ(client().howmanys, 2);
}

// The "b" variants show their board at once and send nothing: the record stays off the board.
TEST_F(Tulosoma, NoRecordVariantsLoadTheirBoardWithoutUploading) {
  struct Case {
    void (tulosoma::*entry)();
    const char* statistic;
    const char* header;
  };
  const std::vector<Case> cases = {{&tulosoma::gotoleadernowsaveta2b, "dailywheelie", "Daily Top 10"},
                                   {&tulosoma::gotoleadernowsaveta2bc, "chase", "Monthly Top 10"},
                                   {&tulosoma::gotoleadernowsaveta2bcc, "packet", "Weekly Top 10"}};
  runtime.profile().setFloat(keys::dailyrecord, 50.f);
  runtime.profile().setFloat(keys::mychaserecord, 50.f);
  runtime.profile().setFloat(keys::mypacketrecord, 50.f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    otherPlayer(c.statistic, 7);
    lines.clear();
    (client().*c.entry)();
    EXPECT_EQ(label(), std::string(c.header) + "\n\nLoading..");
    settle();
    EXPECT_EQ(label(), std::string(c.header) + "\n1.   Noname:    7 M.");
    EXPECT_TRUE(logged("Congratulations, y2"));
    EXPECT_FALSE(logged("User statistics updated"));
  }
}

// The garage's chain sends all fifteen records, zeros too, and shows no board; the chooser's boards
// then show them.
TEST_F(Tulosoma, GarageChainSendsEveryBikeRecordAndTheChooserShowsThem) {
  runtime.profile().setFloat(keys::bestRecord, 12.5f);
  runtime.profile().setFloat(keys::record(2), 13.5f);  // bike 2 is statistic "3"
  client().gotoleadernowsaveta();
  settle();
  EXPECT_TRUE(logged("enteemtn"));
  EXPECT_EQ(label(), "");
  struct Case {
    int index;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{{0, "\n1.   Gamer17:    12 M."}, {3, "\n1.   Gamer17:    14 M."},
                                         {14, "\n1.   Gamer17:    0 M."}, {15, ""}}) {
    client().DropdownValueChanged(c.index);
    settle();
    EXPECT_EQ(client().statisticnamee, std::to_string(c.index));
    EXPECT_EQ(label(), c.text) << c.index;
  }
  EXPECT_TRUE(logged("Congratulations, x"));
}

// Failures end the chain with their log lines and leave the label as it was.
TEST_F(Tulosoma, FailuresEndTheChainAndKeepTheLoadingText) {
  runtime.backend()->setTitle("no-such-title");
  client().gotoleadernowsaveta2();
  settle();
  EXPECT_TRUE(logged("Something went wrong with your first API call.  :("));
  EXPECT_TRUE(logged("Here's some debug information:"));
  EXPECT_FALSE(logged("User statistics updated"));
  EXPECT_EQ(label(), "Daily Top 10\n\nLoading..");

  // A name the back-end refuses: the record is stored, but no board follows.
  runtime.backend()->setTitle("mopo");
  runtime.profile().setString(keys::myname, "bad\nname");
  runtime.profile().setFloat(keys::mychaserecord, 40.f);
  lines.clear();
  client().gotoleadernowsaveta2c();
  settle();
  EXPECT_TRUE(logged("User statistics updated"));
  EXPECT_TRUE(logged("Got error setting user data Ancestor to Tovrek"));
  runtime.frames(360);
  settle();
  EXPECT_EQ(label(), "Monthly Top 10\n\nLoading..");
}

// The login identity is a keyed hash of the name with a key made once, never the bare name.
TEST_F(Tulosoma, LoginIdentityIsTheNameKeyedWithTheInstallKey) {
  const std::string key = installKeyOf(runtime.profile());
  EXPECT_EQ(key.size(), 32u);
  EXPECT_EQ(installKeyOf(runtime.profile()), key);
  EXPECT_EQ(runtime.profile().getString(keys::installkey), key);
  EXPECT_NE(net::customIdFor(key, "Gamer17"), "Gamer17");
}

// The balance and the bike go up as decimal text; the restore brings the balance back, starts the unlock
// markers again and reloads the garage.
TEST_F(Tulosoma, CloudRecordSavesAndRestoresTheBalance) {
  client().gotoleadernowlataa();  // the login the cloud operations send on
  settle();
  runtime.profile().setInt(keys::coins, 12500);
  runtime.profile().setInt(keys::mopo, 3);
  client().tallennarahat();
  client().tallennaomattiedot();
  settle();
  EXPECT_TRUE(logged("Successfully updated user data"));
  EXPECT_TRUE(logged("Successfully updated user data5353533"));

  runtime.profile().setInt(keys::coins, 7);
  for (int n = 1; n <= 17; ++n) runtime.profile().setInt(keys::unlocked(n), 1);
  client().lataarahat();
  settle();
  for (const char* line : {"Got user data:", "    coins == 12500", "    mopo == 3"}) EXPECT_TRUE(logged(line)) << line;
  EXPECT_EQ(runtime.profile().getInt(keys::coins), 12500);
  for (int n = 1; n <= 17; ++n) EXPECT_EQ(runtime.profile().getInt(keys::unlocked(n)), 0) << n;
  runtime.frames(1);
  EXPECT_EQ(engine().scene()->index(), 0);
}

// Records the restore must not take: each leaves the balance, the markers and the scene as they were.
TEST_F(Tulosoma, CloudRestoreKeepsTheBalanceWithoutAUsableSavedOne) {
  struct Case {
    std::map<std::string, std::string> record;
    const char* line;
  };
  const std::vector<Case> cases = {{{}, "No user data available"},
                                   {{{"mopo", "4"}}, "    mopo == 4"},
                                   {{{"coins", "12x"}}, "    coins == 12x"},
                                   {{{"coins", ""}}, "    coins == "},
                                   {{{"coins", "99999999999"}}, "    coins == 99999999999"}};
  client().gotoleadernowlataa();
  settle();
  for (const Case& c : cases) {
    runtime.backend()->updateUserData(c.record, [](const backend::Json&) {}, [](const backend::Error&) {});
    settle();
    runtime.profile().setInt(keys::coins, 321);
    runtime.profile().setInt(keys::unlocked(5), 1);
    lines.clear();
    client().lataarahat();
    settle();
    runtime.frames(1);
    EXPECT_TRUE(logged(c.line)) << c.line;
    EXPECT_EQ(runtime.profile().getInt(keys::coins), 321) << c.line;
    EXPECT_EQ(runtime.profile().getInt(keys::unlocked(5)), 1) << c.line;
    EXPECT_EQ(engine().scene()->index(), kScene) << c.line;
  }
}

// Without a login in this run the back-end refuses, and only the log says so.
TEST_F(Tulosoma, CloudOperationsWithoutALoginOnlyLogTheFailure) {
  runtime.profile().setInt(keys::coins, 50);
  client().tallennarahat();
  client().lataarahat();
  settle();
  EXPECT_TRUE(logged("Got error setting user data Ancestor to Tovrek"));
  EXPECT_TRUE(logged("Got error retrieving user data:"));
  EXPECT_FALSE(logged("Successfully updated user data"));
  EXPECT_EQ(runtime.profile().getInt(keys::coins), 50);
}

TEST(TulosomaPlace, OwnPlaceReadsAsAnOrdinalOfTheTotal) {
  struct Case {
    std::int64_t rank, total;
    std::optional<std::int64_t> reset;
    const char* line;
  };
  const std::vector<Case> cases = {
      {1, 1, {}, "You: 1st of 1"},
      {2, 3, {}, "You: 2nd of 3"},
      {3, 40, {}, "You: 3rd of 40"},
      {11, 12, {}, "You: 11th of 12"},
      {13, 200, {}, "You: 13th of 200"},
      {21, 1000, {}, "You: 21st of 1,000"},
      {112, 999, {}, "You: 112th of 999"},
      {1234, 56789, {}, "You: 1,234th of 56,789"},
      {1001, 1234567, 1798416000, "You: 1,001st of 1,234,567\nStarts afresh 28 Dec 2026, 00:00 UTC"},
  };
  for (const Case& c : cases) {
    backend::LeaderboardReply reply;
    reply.own = backend::BoardEntry{c.rank, "me", 5};
    reply.total = c.total;
    reply.nextReset = c.reset;
    EXPECT_EQ(placeLine(reply), c.line);
  }
  backend::LeaderboardReply absent;
  absent.total = 4;
  EXPECT_EQ(placeLine(absent), "You: not on this board yet");
}

// The place comes from the board's answer: its own entry, its total and, for a board that restarts, when.
TEST_F(Tulosoma, BoardShowsThePlayersOwnPlaceAndWhenItStartsAfresh) {
  auto place = [&] { return engine().scene()->find(Name("place"))->getComponent<ui::Text>()->text; };
  otherPlayer("0", 500);
  otherPlayer("dailywheelie", 95);
  runtime.profile().setFloat(keys::bestRecord, 312.f);
  client().gotoleadernowsaveta();
  settle();
  client().DropdownValueChanged(0);
  settle();
  EXPECT_EQ(place(), "You: 2nd of 2");

  client().DropdownValueChanged(20);  // a board nobody is on
  settle();
  EXPECT_EQ(place(), "You: not on this board yet");

  runtime.profile().setFloat(keys::dailyrecord, 312.f);
  client().gotoleadernowsaveta2();
  settle();
  EXPECT_EQ(place(), "You: not on this board yet");  // the old board's line stays until the new board loads
  runtime.frames(310);
  settle();
  const std::string daily = place();
  EXPECT_EQ(daily.rfind("You: 1st of 2\nStarts afresh ", 0), 0u) << daily;
  EXPECT_TRUE(daily.ends_with(", 00:00 UTC")) << daily;
}

// The asking player's own row is marked on the board label when it is among the rows shown, found by
// player id: another rider of the same name is not marked. Outside the rows only the place line tells.
TEST_F(Tulosoma, OwnRowIsMarkedOnlyWhereItIsShown) {
  auto& board = *engine().scene()->find(Name("tulos"))->getComponent<ui::Text>();
  otherPlayer("0", 500, "namesake-player-id", "Gamer17");
  otherPlayer("dailywheelie", 500, "namesake-player-id", "Gamer17");
  runtime.profile().setFloat(keys::bestRecord, 312.f);
  runtime.profile().setFloat(keys::dailyrecord, 312.f);
  client().gotoleadernowsaveta();
  settle();
  client().DropdownValueChanged(0);
  settle();
  EXPECT_EQ(label(), "\n1.   Gamer17:    500 M.\n2.   Gamer17:    312 M.");
  EXPECT_EQ(board.markedLine, 2);

  client().gotoleadernowsaveta2();
  EXPECT_EQ(board.markedLine, -1) << "the loading text has no rows";
  settle();
  runtime.frames(310);
  settle();
  EXPECT_EQ(label(), "Daily Top 10\n1.   Gamer17:    500 M.\n2.   Gamer17:    312 M.");
  EXPECT_EQ(board.markedLine, 2);

  for (int n = 0; n < 9; ++n) otherPlayer("dailywheelie", 400 + n, "faster-player-" + std::to_string(n));
  client().gotoleadernowsaveta2b();
  settle();
  const std::string top = label();
  EXPECT_EQ(std::count(top.begin(), top.end(), '\n'), 10) << top;
  EXPECT_FALSE(board.hasMarkedLine()) << "eleventh, under the ten rows shown";
  EXPECT_EQ(engine().scene()->find(Name("place"))->getComponent<ui::Text>()->text.rfind("You: 11th of 11\n", 0), 0u);
}

// The RANKS panel of the real garage offers the boards that start afresh: each shows its top ten, the
// player's place and when it starts afresh, and a control for its previous version and back.
TEST_F(Tulosoma, RanksPanelShowsTheRestartingBoardsAndTheirPreviousVersions) {
  Scene& garage = openRanks();
  auto text = [&](const char* name) { return garage.find(Name(name))->getComponentInChildren<ui::Text>(true)->text; };
  auto click = [&](const char* name) {
    GameObject* o = garage.find(Name(name));
    if (o->name() == garagenames::rankprevious) o = o->child(0);
    EXPECT_TRUE(runtime.uiInput().clickElement(*o)) << name;
    settle();
  };
  GameObject& previous = *garage.find(Name(garagenames::rankprevious))->child(0);
  GameObject& boardLabel = *garage.find(Name("Scroll Viewranking"))->getComponent<ui::ScrollView>()->contentObject()->child(0);
  auto board = [&] { return boardLabel.getComponent<ui::Text>()->text; };
  EXPECT_FALSE(previous.activeSelf());

  struct Case {
    const char* button;
    const char* statistic;
    const char* header;
    const char* previousCaption;
    const char* pastHeader;
    const char* backCaption;
  };
  const std::vector<Case> cases = {
      {garagenames::rankdaily, "dailywheelie", "Daily Top 10", "Yesterday", "Yesterday's Top 10", "Today"},
      {garagenames::rankweekly, "packet", "Weekly Top 10", "Last week", "Last Week's Top 10", "This week"},
      {garagenames::rankmonthly, "chase", "Monthly Top 10", "Last month", "Last Month's Top 10", "This month"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    otherPlayer(c.statistic, 7);
    click(c.button);
    EXPECT_EQ(board(), std::string(c.header) + "\n1.   Noname:    7 M.");
    EXPECT_EQ(text(garagenames::rankplace).rfind("You: not on this board yet\nStarts afresh ", 0), 0u)
        << text(garagenames::rankplace);
    ASSERT_TRUE(previous.activeSelf());
    EXPECT_EQ(text(garagenames::rankprevious), c.previousCaption);

    click(garagenames::rankprevious);  // nobody rode the version before this test
    EXPECT_EQ(board(), c.pastHeader);
    EXPECT_NE(text(garagenames::rankplace).find("\nEnded "), std::string::npos) << text(garagenames::rankplace);
    EXPECT_EQ(text(garagenames::rankprevious), c.backCaption);
    click(garagenames::rankprevious);
    EXPECT_EQ(board(), std::string(c.header) + "\n1.   Noname:    7 M.");
  }
  // A board that never restarts has no previous version to offer.
  garage.find(Name(garagenames::Dropdownranking))->getComponent<tulosoma>()->DropdownValueChanged(0);
  settle();
  EXPECT_FALSE(previous.activeSelf());
}

// The riding scene's result board has the place line too, so a daily run's end says when its board
// starts afresh.
TEST_F(Tulosoma, ResultBoardOfTheRidingSceneSaysWhenItStartsAfresh) {
  otherPlayer("dailywheelie", 95);
  runtime.profile().setInt(keys::tutotehty, 1);
  runtime.profile().setInt(keys::maa, 998);
  ASSERT_TRUE(engine().loadSceneNow(1));
  runtime.frames(30);
  client().gotoleadernowsaveta2b();
  settle();
  EXPECT_EQ(label(), "Daily Top 10\n1.   Noname:    95 M.");
  const std::string place = engine().scene()->find(Name("tulosplace"))->getComponent<ui::Text>()->text;
  EXPECT_EQ(place.rfind("You: not on this board yet\nStarts afresh ", 0), 0u) << place;
}

// A long board scrolls: its view grows to every row, a new load starts at the first, and the TOP button
// brings a scrolled board back there.
TEST_F(Tulosoma, RanksPanelScrollsALongBoardAndBackToItsTop) {
  for (int n = 0; n < 30; ++n) otherPlayer("0", 100 + n, "scrolling-player-" + std::to_string(n));
  Scene& garage = openRanks();
  auto& view = *garage.find(Name("Scroll Viewranking"))->getComponent<ui::ScrollView>();
  garage.find(Name(garagenames::Dropdownranking))->getComponent<tulosoma>()->DropdownValueChanged(0);
  settle();
  EXPECT_GT(view.contentHeight(), 31 * 28.f);  // a blank first line and thirty rows of 28-point text
  EXPECT_FLOAT_EQ(view.scrollPosition(), 1.f);
  view.setScrollPosition(0.f);
  ASSERT_LT(view.scrollPosition(), 0.5f);
  EXPECT_TRUE(runtime.uiInput().clickElement(*garage.find(Name(garagenames::ranktop))));
  EXPECT_FLOAT_EQ(view.scrollPosition(), 1.f);
}

// The recovery code shows the install key; a typed code moves the accounts here, a bad one changes nothing.
TEST_F(Tulosoma, RecoveryCodeShowsTheKeyAndTakesOneTypedIn) {
  GameObject& o = engine().scene()->createObject("recovery");
  auto& recovery = o.addComponent<recoverycode>();
  recovery.codetext = &o.addComponent<ui::Text>("");
  recovery.codefield = &engine().scene()->createObject("field", &o).addComponent<ui::InputField>();
  recovery.message = &engine().scene()->createObject("message", &o).addComponent<ui::Text>("");
  runtime.frames(1);
  const std::string key = installKeyOf(runtime.profile());
  EXPECT_EQ(recovery.codetext->text, net::recoveryCode(key));

  struct Case {
    std::string typed;
    const char* message;
    std::string keyAfter;
  };
  const std::string other = "00112233445566778899aabbccddeeff";
  const std::vector<Case> cases = {{"", recoverycode::kRejected, key},
                                   {"not-a-code", recoverycode::kRejected, key},
                                   {net::recoveryCode(other).substr(1), recoverycode::kRejected, key},
                                   {net::recoveryCode(other) + "A", recoverycode::kRejected, key},
                                   {" " + net::recoveryCode(other) + " ", recoverycode::kAccepted, other}};
  for (const Case& c : cases) {
    recovery.codefield->setTextWithoutNotify(c.typed);
    recovery.usecode();
    EXPECT_EQ(recovery.message->text, c.message) << c.typed;
    EXPECT_EQ(runtime.profile().getString(keys::installkey), c.keyAfter) << c.typed;
    EXPECT_EQ(recovery.codetext->text, net::recoveryCode(c.keyAfter)) << c.typed;
  }
  // The next login is the account the other device made for this name.
  EXPECT_EQ(net::customIdFor(installKeyOf(runtime.profile()), "Gamer17"), net::customIdFor(other, "Gamer17"));
  for (const std::string& line : lines) EXPECT_EQ(line.find(other), std::string::npos) << line;
}

// ---- records with their replays ---------------------------------------------------------------------

// Stand-ins for the kept replays and the back-end's check: a replay "reach:N" is a run reaching N.
class KeptReplays final : public RecordReplays {
 public:
  std::optional<std::string> replayFor(std::string_view statistic, std::int32_t) override {
    auto it = runs.find(std::string(statistic));
    if (it == runs.end()) return std::nullopt;
    return "reach:" + std::to_string(it->second);
  }
  std::optional<int> keepGhost(std::string_view replay, std::string_view rider) override {
    ghosts.emplace_back(std::string(rider) + " " + std::string(replay));
    return 3;
  }
  std::map<std::string, int> runs;  // statistic: what its kept run reaches
  std::vector<std::string> ghosts;
};

class ReachChecker final : public backend::RecordChecker {
 public:
  backend::Verdict check(std::string_view, std::int32_t value, std::string_view replay) override {
    if (!replay.starts_with("reach:")) return backend::Verdict::refuse(backend::refusal::kBadReplay, "damaged");
    if (std::stoi(std::string(replay.substr(6))) < value)
      return backend::Verdict::refuse(backend::refusal::kNotReached, "short");
    return backend::Verdict::accept();
  }
};

backend::ServiceConfig checking() {
  static ReachChecker checker;
  backend::ServiceConfig c = unlimited();
  c.checker = &checker;
  return c;
}

class TulosomaChecked : public Tulosoma {
 protected:
  TulosomaChecked() : Tulosoma(checking()) {
    engine().services().provide<RecordReplays>(&kept);
    engine().loadSceneNow(kScene);  // the client takes the kept replays when it starts
    runtime.frames(1);
  }
  ~TulosomaChecked() override { engine().services().provide<RecordReplays>(nullptr); }
  std::string board(int index) {
    client().DropdownValueChanged(index);
    settle();
    return label();
  }
  KeptReplays kept;
};

// Where replays are kept, a record goes up with the replay of a kept run that reaches it; one that no
// kept run reaches stays home, and one the back-end refuses is logged and never shown.
TEST_F(TulosomaChecked, RecordsGoUpWithTheReplayOfTheirRun) {
  runtime.profile().setFloat(keys::bestRecord, 12.5f);
  runtime.profile().setFloat(keys::record(2), 13.5f);  // statistic "3"
  runtime.profile().setFloat(keys::record(4), 30.f);   // statistic "5": no kept run
  runtime.profile().setFloat(keys::record(6), 50.f);   // statistic "7": its kept run falls short
  kept.runs = {{"0", 12}, {"3", 14}, {"7", 49}};
  client().gotoleadernowsaveta();
  settle();
  EXPECT_TRUE(logged("User statistics updated"));
  EXPECT_TRUE(logged("the back-end did not take the record 7 = 50: not_reached (short)"));
  EXPECT_TRUE(logged("enteemtn"));
  EXPECT_EQ(board(0), "\n1.   Gamer17:    12 M.");
  EXPECT_EQ(board(3), "\n1.   Gamer17:    14 M.");
  EXPECT_EQ(board(5), "");
  EXPECT_EQ(board(7), "");

  // A mode record the same way, on the run end's chain.
  kept.runs = {{"chase", 41}};
  runtime.profile().setFloat(keys::mychaserecord, 40.f);
  client().gotoleadernowsaveta2c();
  settle();
  runtime.frames(360);
  settle();
  EXPECT_EQ(label(), "Monthly Top 10\n1.   Gamer17:    40 M.");
}

// The ghost button takes the replay of the board's top row and keeps it as the ghost of its track.
TEST_F(TulosomaChecked, TheTopRidersReplayBecomesAGhost) {
  auto& text = engine().scene()->find(Name("tulos"))->addComponent<ui::Text>("");
  client().ghosttext = &text;
  client().statisticnamee = "4";
  client().lataaghost();
  settle();
  EXPECT_EQ(text.text, "No ghost from this board");
  EXPECT_TRUE(kept.ghosts.empty());

  runtime.profile().setFloat(keys::record(3), 21.f);
  kept.runs = {{"4", 22}};
  client().gotoleadernowsaveta();
  settle();
  client().lataaghost();
  settle();
  EXPECT_EQ(kept.ghosts, std::vector<std::string>{"Gamer17 reach:22"});
  EXPECT_EQ(text.text, "Ghost of Gamer17 kept: ride that track to race it");
}

}  // namespace
}  // namespace mopo

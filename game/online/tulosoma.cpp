#include "game/online/tulosoma.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/net/backend/BackendClient.h"
#include "engine/net/backend/InstallKey.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/online/RecordReplays.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"

namespace mopo {

// One of the run end's three boards: its statistic, the record uploaded to it, its header, what the label
// says while it loads, and the routine that loads it 5 s after an upload.
struct tulosoma::ModeBoardDef {
  const char* statistic;
  std::string_view record;
  const char* header;
  const char* loading;
  Name waitRoutine;
  const char* pastHeader;  // the header of its previous version
  const char* previous;    // the caption that offers the previous version
  const char* current;     // the caption that goes back to the current one
};

namespace {

constexpr int kBikeBoards = 14;
constexpr int kTopCount = 10;
constexpr int kGeneralCount = 100;
constexpr float kBoardDelaySeconds = 5.f;
constexpr int kGarageScene = 0;  // only there does the component take the board chooser
constexpr int kUnlockMarkers = 17;  // the run end's markers, one more than the tracks of a page
constexpr float kLineAdvance = 1.25f;  // a line of the board label, in font sizes (a little over the font's own)
constexpr float kBoardMargin = 12.f;   // space above the first row and under the last in a scroll view

// The service's error as one line for the log: its code, message and details.
std::string errorReport(const backend::Error& e) {
  std::string report = e.code + ": " + e.message;
  if (!e.details.empty()) report += " (" + e.details + ")";
  return report;
}

const tulosoma::ModeBoardDef& daily() {
  static const tulosoma::ModeBoardDef b{"dailywheelie",       keys::dailyrecord,
                                        "Daily Top 10",       "Daily Top 10\n\nLoading..",
                                        Name("lataaleaderiakohta"), "Yesterday's Top 10",
                                        "Yesterday",          "Today"};
  return b;
}
const tulosoma::ModeBoardDef& monthly() {
  static const tulosoma::ModeBoardDef b{"chase",                       keys::mychaserecord,
                                        "Monthly Top 10",              "Monthly Top 10\n\nLoading..",
                                        Name("lataaleaderiakohtac"),   "Last Month's Top 10",
                                        "Last month",                  "This month"};
  return b;
}
const tulosoma::ModeBoardDef& weekly() {
  static const tulosoma::ModeBoardDef b{"packet",                      keys::mypacketrecord,
                                        "Weekly Top 10",               "Weekly Top 10\n\nLoading..",
                                        Name("lataaleaderiakohtacc"),  "Last Week's Top 10",
                                        "Last week",                   "This week"};
  return b;
}

// The restarting board of a statistic, if it is one.
const tulosoma::ModeBoardDef* modeOf(std::string_view statistic) {
  for (const tulosoma::ModeBoardDef* b : {&daily(), &weekly(), &monthly()})
    if (statistic == b->statistic) return b;
  return nullptr;
}

// A whole decimal number and nothing else; anything else is no number.
std::optional<std::int32_t> decimalValue(std::string_view text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end || text.empty()) return std::nullopt;
  return value;
}

// 56789 as "56,789".
std::string withThousands(std::int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return n < 0 ? "-" + digits : digits;
}

const char* ordinalSuffix(std::int64_t n) {
  if (n % 100 >= 11 && n % 100 <= 13) return "th";
  switch (n % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

// "28 Dec 2026, 00:00 UTC": the same moment for every player wherever they are.
std::string utcMoment(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[40];
  std::strftime(text, sizeof text, "%d %b %Y, %H:%M UTC", &utc);
  return text;
}

}  // namespace

std::string placeLine(const backend::LeaderboardReply& reply, bool past) {
  std::string line = reply.own ? "You: " + withThousands(reply.own->rank) + ordinalSuffix(reply.own->rank) + " of " +
                                     withThousands(reply.total)
                               : std::string("You: not on this board yet");
  if (reply.nextReset) line += (past ? "\nEnded " : "\nStarts afresh ") + utcMoment(*reply.nextReset);
  return line;
}

std::int32_t statisticValue(float record) {
  // nearbyint rounds half to even in the default rounding mode; a value past 32 bits is held at the edge.
  const double v = std::nearbyint(static_cast<double>(record));
  if (std::isnan(v)) return 0;
  if (v >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

std::string installKeyOf(ProfileStore& profile) {
  std::string key = profile.getString(keys::installkey);
  if (key.empty()) {
    key = net::newInstallKey();
    profile.setString(keys::installkey, key);
  }
  return key;
}

const TypeInfo& tulosoma::staticType() {
  static const TypeInfo t = TypeBuilder<tulosoma>("tulosoma")
                                .op("gotoleadernowsaveta", &tulosoma::gotoleadernowsaveta)
                                .op("gotoleadernowsaveta2", &tulosoma::gotoleadernowsaveta2)
                                .op("gotoleadernowsaveta2b", &tulosoma::gotoleadernowsaveta2b)
                                .op("gotoleadernowsaveta2c", &tulosoma::gotoleadernowsaveta2c)
                                .op("gotoleadernowsaveta2bc", &tulosoma::gotoleadernowsaveta2bc)
                                .op("gotoleadernowsaveta2cc", &tulosoma::gotoleadernowsaveta2cc)
                                .op("gotoleadernowsaveta2bcc", &tulosoma::gotoleadernowsaveta2bcc)
                                .op("gotoleadernowlataa", &tulosoma::gotoleadernowlataa)
                                .op("DropdownValueChanged", &tulosoma::DropdownValueChanged)
                                .op("lataaleaderboard", &tulosoma::lataaleaderboard)
                                .op("lataaleaderboard2", &tulosoma::lataaleaderboard2)
                                .op("lataaleaderboard2c", &tulosoma::lataaleaderboard2c)
                                .op("lataaleaderboard2cc", &tulosoma::lataaleaderboard2cc)
                                .routine("lataaleaderiakohta", &tulosoma::lataaleaderiakohta)
                                .routine("lataaleaderiakohtac", &tulosoma::lataaleaderiakohtac)
                                .routine("lataaleaderiakohtacc", &tulosoma::lataaleaderiakohtacc)
                                .op("scrolltooup", &tulosoma::scrolltooup)
                                .op("showpreviousboard", &tulosoma::showpreviousboard)
                                .op("tallennarahat", &tulosoma::tallennarahat)
                                .op("tallennaomattiedot", &tulosoma::tallennaomattiedot)
                                .op("lataarahat", &tulosoma::lataarahat)
                                .op("lataaghost", &tulosoma::lataaghost)
                                .field("coins", &tulosoma::coins)
                                .field("email", &tulosoma::email)
                                .field("statisticnamee", &tulosoma::statisticnamee)
                                .field("howmanys", &tulosoma::howmanys)
                                .build();
  return t;
}

void tulosoma::start() {
  profile_ = engine().services().get<ProfileStore>();
  replays_ = engine().services().get<RecordReplays>();
  if (scene().index() != kGarageScene) return;
  m_Dropdown = gameObject().getComponent<ui::Dropdown>();
  if (!m_Dropdown) return;
  m_Dropdown->onValueChanged.listen([this](const Arg& value) {
    if (const int* index = std::get_if<int>(&value)) DropdownValueChanged(*index);
  });
  log::info(std::to_string(m_Dropdown->value()));
}

net::BackendClient* tulosoma::client() {
  auto* c = engine().services().get<net::BackendClient>();
  if (!c || !profile_) log::warning("no back-end client: the boards stay as they are");
  return profile_ ? c : nullptr;
}

void tulosoma::setLabel(const std::string& text, int ownLine) {
  if (!leadertext) return;
  leadertext->setText(text);
  leadertext->markedLine = ownLine;
  fitBoard();
}

// In a scroll view the board's lines decide how far it scrolls: its content grows with the label, and
// what the player was looking at stays in view.
void tulosoma::fitBoard() {
  GameObject* content = scrollview ? scrollview->contentObject() : nullptr;
  auto* area = content ? content->getComponent<ui::UiElement>() : nullptr;
  if (!area) return;
  const float position = scrollview->scrollPosition();
  const auto lines = static_cast<float>(1 + std::count(leadertext->text.begin(), leadertext->text.end(), '\n'));
  const float height = std::max(scrollview->size.y, lines * leadertext->fontSize * kLineAdvance + 2 * kBoardMargin);
  area->size.y = height;
  leadertext->size.y = height - 2 * kBoardMargin;
  leadertext->gameObject().setLocalPosition({leadertext->gameObject().localPosition().x, 0, 0});
  scrollview->setScrollPosition(position);
}

// ---- the chains ------------------------------------------------------------------------------------

void tulosoma::gotoleadernowsaveta() {
  // The garage's chain: every bike record up, the name after them, and no board.
  login("Congratulations, y", [this] {
    std::vector<backend::StatisticUpdate> all;
    all.push_back({"0", statisticValue(profile_->getFloat(keys::bestRecord))});
    for (int n = 1; n <= kBikeBoards; ++n)
      all.push_back({std::to_string(n), statisticValue(profile_->getFloat(keys::record(n - 1)))});
    upload(all, [this] { updateName([] { log::info("enteemtn"); }); });
  });
}

void tulosoma::gotoleadernowsaveta2() { saveMode(daily()); }
void tulosoma::gotoleadernowsaveta2b() { showMode(daily()); }
void tulosoma::gotoleadernowsaveta2c() { saveMode(monthly()); }
void tulosoma::gotoleadernowsaveta2bc() { showMode(monthly()); }
void tulosoma::gotoleadernowsaveta2cc() { saveMode(weekly()); }
void tulosoma::gotoleadernowsaveta2bcc() { showMode(weekly()); }

void tulosoma::gotoleadernowlataa() {
  login("Congratulations, x", [this] { lataaleaderboard(); });
}

// A new mode record: up, the name after it, and the board 5 s later.
void tulosoma::saveMode(const ModeBoardDef& board) {
  setLabel(board.loading);
  login("Congratulations, y", [this, &board] {
    upload({{board.statistic, statisticValue(profile_->getFloat(board.record))}}, [this, &board] {
      updateName([this, &board] {
        log::info("lataankohta");
        startRoutine(board.waitRoutine);
      });
    });
  });
}

// No new record: the board at once.
void tulosoma::showMode(const ModeBoardDef& board) {
  setLabel(board.loading);
  login("Congratulations, y2", [this, &board] {
    loadBoard(board.statistic, kTopCount, board.header);
  });
}

void tulosoma::login(std::string_view successLine, Step next) {
  net::BackendClient* backend = client();
  if (!backend) return;
  email = profile_->getString(keys::myname);
  // The identity is a keyed hash of the name: changing the name changes the account, knowing it does not
  // open one.
  const std::string id = net::customIdFor(installKeyOf(*profile_), email);
  backend->login(
      id, true,
      [line = std::string(successLine), next = std::move(next)](const backend::LoginReply&) {
        log::info(line);
        next();
      },
      [](const backend::Error& e) {
        log::warning("Something went wrong with your first API call.  :(");
        log::error("Here's some debug information:");
        log::error(errorReport(e));
      },
      this);
}

// Each record goes up with the replay of a kept run that reaches it; the back-end stores no record
// without one. Where replays are kept, a record no kept run reaches (one set before replays were kept)
// stays home until a run beats it. Without kept replays every value goes up as it is.
std::vector<backend::StatisticUpdate> tulosoma::withReplays(std::vector<backend::StatisticUpdate> statistics) {
  if (!replays_) return statistics;
  std::vector<backend::StatisticUpdate> kept;
  for (auto& s : statistics) {
    s.replay = replays_->replayFor(s.name, s.value);
    if (s.replay) kept.push_back(std::move(s));
  }
  return kept;
}

void tulosoma::upload(std::vector<backend::StatisticUpdate> statistics, Step nameStep) {
  client()->updateStatistics(
      withReplays(std::move(statistics)),
      [nameStep = std::move(nameStep)](const backend::Json& body) {
        log::info("User statistics updated");
        backend::StatisticsReply reply;
        if (backend::parseReply(body, reply))
          for (const auto& r : reply.refused)
            log::warning("the back-end did not take the record " + r.name + " = " + std::to_string(r.value) + ": " +
                         r.reason + " (" + r.message + ")");
        nameStep();
      },
      [](const backend::Error& e) { log::error(errorReport(e)); }, this);
}

void tulosoma::updateName(Step closing) {
  client()->updateDisplayName(
      profile_->getString(keys::myname), [closing = std::move(closing)](const backend::Json&) { closing(); },
      [](const backend::Error& e) {
        log::error("Got error setting user data Ancestor to Tovrek");
        log::error(e.details);
      },
      this);
}

// ---- the boards ------------------------------------------------------------------------------------

void tulosoma::DropdownValueChanged(int index) {
  log::info(std::to_string(index));
  statisticnamee = std::to_string(index);
  gotoleadernowlataa();
}

void tulosoma::lataaleaderboard() { loadBoard(statisticnamee, kGeneralCount, ""); }
void tulosoma::lataaleaderboard2() { loadBoard(daily().statistic, kTopCount, daily().header); }
void tulosoma::lataaleaderboard2c() { loadBoard(monthly().statistic, kTopCount, monthly().header); }
void tulosoma::lataaleaderboard2cc() { loadBoard(weekly().statistic, kTopCount, weekly().header); }

Routine tulosoma::lataaleaderiakohta() {
  co_await wait(kBoardDelaySeconds);
  lataaleaderboard2();
}
Routine tulosoma::lataaleaderiakohtac() {
  co_await wait(kBoardDelaySeconds);
  lataaleaderboard2c();
}
Routine tulosoma::lataaleaderiakohtacc() {
  co_await wait(kBoardDelaySeconds);
  lataaleaderboard2cc();
}

void tulosoma::loadBoard(const std::string& statistic, int count, const std::string& firstText,
                         std::optional<std::int64_t> version) {
  net::BackendClient* backend = client();
  if (!backend) return;
  howmanys = 0;
  setLabel(firstText);
  if (scrollview) scrollview->scrollToTop();  // a new board is read from its first row
  if (placetext) placetext->setText("");
  // A later load of this label replaces one still in flight, so two answers never mix their rows.
  backend->leaderboard(
      {statistic, 0, count, version},
      [this, past = version.has_value()](const backend::LeaderboardReply& reply) {
        log::info("Leaderboard version: " + std::to_string(reply.version));
        shownMode_ = reply.nextReset ? modeOf(reply.statistic) : nullptr;
        shownVersion_ = reply.version;
        shownPast_ = past;
        showBoardChoice();
        if (placetext) placetext->setText(placeLine(reply, past));
        std::string text = leadertext ? leadertext->text : std::string();
        // The asking player's own row stands out: found by player id, as two riders may share a name.
        const std::int64_t me = reply.own ? reply.own->player : 0;
        int line = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        int ownLine = leadertext ? leadertext->markedLine : -1;
        for (const backend::BoardEntry& entry : reply.entries) {
          const std::string value = std::to_string(entry.value);
          log::info(std::to_string(howmanys) + ". " + entry.name.value_or("") + " " + value + "M.");
          text += "\n" + std::to_string(howmanys + 1) + ".   " + entry.name.value_or("Noname") + ":    " + value +
                  " M.";
          ++line;
          if (me != 0 && entry.player == me) ownLine = line;
          setLabel(text, ownLine);
          ++howmanys;
        }
      },
      [](const backend::Error& e) { log::error(errorReport(e)); }, this, "board");
}

void tulosoma::scrolltooup() {
  if (scrollview) scrollview->scrollToTop();
}

void tulosoma::showpreviousboard() {
  if (!shownMode_) {
    log::info("only the daily, weekly and monthly boards have earlier versions");
    return;
  }
  const ModeBoardDef& board = *shownMode_;
  if (shownPast_) loadBoard(board.statistic, kTopCount, board.header);
  else if (shownVersion_ > 0) loadBoard(board.statistic, kTopCount, board.pastHeader, shownVersion_ - 1);
}

// The control for the previous board is there only while a restarting board is shown, captioned for the
// way it goes.
void tulosoma::showBoardChoice() {
  if (!previoustext) return;
  previoustext->setText(shownMode_ ? (shownPast_ ? shownMode_->current : shownMode_->previous) : "");
  if (GameObject* control = previoustext->gameObject().parent()) control->setActive(shownMode_ != nullptr);
}

// ---- ghosts from the boards -----------------------------------------------------------------------

void tulosoma::lataaghost() {
  net::BackendClient* backend = client();
  if (!backend) return;
  if (ghosttext) ghosttext->setText("Fetching the top rider's run..");
  login("Congratulations, g", [this] {
    client()->replay(
        statisticnamee, 1, [this](const backend::ReplayReply& reply) { keepGhost(reply); },
        [this](const backend::Error& e) {
          log::error(errorReport(e));
          if (ghosttext)
            ghosttext->setText(e.code == backend::code::kNoReplay ? "The top rider's run was not kept"
                                                                  : "No ghost from this board");
        },
        this);
  });
}

void tulosoma::keepGhost(const backend::ReplayReply& reply) {
  const std::string rider = reply.entry.name.value_or("Noname");
  const std::optional<int> track = replays_ ? replays_->keepGhost(reply.replay, rider) : std::nullopt;
  if (!replays_) log::warning("no replays are kept here: the ghost is not kept");
  if (ghosttext)
    ghosttext->setText(track ? "Ghost of " + rider + " kept: ride that track to race it"
                             : std::string("This ghost cannot ride here"));
}

// ---- the cloud record ------------------------------------------------------------------------------

void tulosoma::tallennarahat() { saveUserData(keys::coins, "Successfully updated user data"); }
void tulosoma::tallennaomattiedot() { saveUserData(keys::mopo, "Successfully updated user data5353533"); }

void tulosoma::saveUserData(std::string_view key, const char* successLine) {
  net::BackendClient* backend = client();
  if (!backend) return;
  const std::string value = std::to_string(profile_->getInt(key));
  backend->updateUserData(
      {{std::string(key), value}}, [successLine](const backend::Json&) { log::info(successLine); },
      [](const backend::Error& e) {
        log::error("Got error setting user data Ancestor to Tovrek");
        log::error(e.details);
      },
      this);
}

void tulosoma::lataarahat() {
  net::BackendClient* backend = client();
  if (!backend) return;
  backend->userData([this](const backend::UserDataReply& reply) { restoreCoins(reply); },
                    [](const backend::Error& e) {
                      log::error("Got error retrieving user data:");
                      log::error(e.message);
                    },
                    this);
}

// The saved balance replaces the local one, the unlock markers start again, and the garage reloads to show it.
void tulosoma::restoreCoins(const backend::UserDataReply& reply) {
  log::info("Got user data:");
  if (reply.data.empty()) {
    log::info("No user data available");
    return;
  }
  bool saved = false;
  for (const auto& [key, value] : reply.data) {
    log::info("    " + key + " == " + value);
    if (key == keys::coins) {
      coins = value;
      saved = true;
    }
  }
  // A record without a balance keeps the local one: it is the player's progress.
  if (!saved) return;
  const std::optional<std::int32_t> balance = decimalValue(coins);
  if (!balance) {
    log::error("the saved coins are no number: " + coins);
    return;
  }
  profile_->setInt(keys::coins, *balance);
  for (int n = 1; n <= kUnlockMarkers; ++n) profile_->setInt(keys::unlocked(n), 0);
  engine().loadScene(kGarageScene);
}

}  // namespace mopo

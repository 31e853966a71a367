#pragma once
// The game's client of its back-end: logs the player in, uploads the wheelie records as statistics,
// keeps the display name in step with the local name and fills a board label from the boards. One sits
// on the garage's board chooser "Dropdownranking", one on the riding scene's "tulos".
//
// Every operation is a chain of requests; each step runs in the previous request's success handler, on
// the main thread. The login identity is a keyed hash of the name with the install key (made once and
// kept in the profile), so nobody logs in as a player just by typing their name.
//
// Needs from the engine's services: the ProfileStore and a net::BackendClient (without one, every chain
// logs one warning and does nothing).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/net/backend/Protocol.h"

namespace mopo {

namespace net {
class BackendClient;
}
namespace ui {
class Dropdown;
class ScrollView;
class Text;
}  // namespace ui
class ProfileStore;
class RecordReplays;

// A record as the back-end takes it: rounded to the nearest whole number, ties to even, held in 32 bits.
std::int32_t statisticValue(float record);
// The install key from the profile, made and stored the first time it is asked for.
std::string installKeyOf(ProfileStore& profile);
// The asking player's place on a board, "You: 1,234th of 56,789", and when the board starts afresh,
// when it does (for a past version: when it ended).
std::string placeLine(const backend::LeaderboardReply& reply, bool past = false);

class tulosoma : public Component {
  MOPO_COMPONENT(tulosoma)
 public:
  std::string email;                    // the name of the last login
  Ref<ui::Text> leadertext;             // scene value: the board label
  Ref<ui::Text> placetext;              // scene value: the player's own place, where there is one
  std::string statisticnamee = "wheelie";
  int howmanys = 0;
  Ref<ui::Dropdown> m_Dropdown;
  Ref<ui::ScrollView> scrollview;       // scene value: "Scroll Viewranking", where there is one
  Ref<ui::Text> previoustext;           // scene value: the caption of the control for the previous board
  Ref<ui::Text> ghosttext;              // scene value: what became of the last ghost asked for, where there is one
  std::string coins = "0";              // the last "coins" restored from the cloud record

  void start() override;

  void gotoleadernowsaveta();
  void gotoleadernowsaveta2();
  void gotoleadernowsaveta2b();
  void gotoleadernowsaveta2c();
  void gotoleadernowsaveta2bc();
  void gotoleadernowsaveta2cc();
  void gotoleadernowsaveta2bcc();
  void gotoleadernowlataa();

  void DropdownValueChanged(int index);
  void lataaleaderboard();
  void lataaleaderboard2();
  void lataaleaderboard2c();
  void lataaleaderboard2cc();
  Routine lataaleaderiakohta();
  Routine lataaleaderiakohtac();
  Routine lataaleaderiakohtacc();
  void scrolltooup();
  // On a daily, weekly or monthly board: the version before it (yesterday's, ...), and back again.
  void showpreviousboard();

  // The cloud record: a copy of the balance and the chosen bike. These send on the latest login of this
  // run; none logs in itself.
  void tallennarahat();
  void tallennaomattiedot();
  void lataarahat();

  // The top rider of the general board shown (`statisticnamee`) as the ghost of that record's track,
  // when the back-end holds the replay of the record.
  void lataaghost();

  // One of the run end's three boards (defined with the chains).
  struct ModeBoardDef;

 private:
  using Step = std::function<void()>;
  // The board's text, with the line of the player's own row marked (-1: none shown).
  void setLabel(const std::string& text, int ownLine = -1);
  void login(std::string_view successLine, Step next);
  void upload(std::vector<backend::StatisticUpdate> statistics, Step nameStep);
  std::vector<backend::StatisticUpdate> withReplays(std::vector<backend::StatisticUpdate> statistics);
  void keepGhost(const backend::ReplayReply& reply);
  void updateName(Step closing);
  void saveMode(const ModeBoardDef& board);
  void showMode(const ModeBoardDef& board);
  void saveUserData(std::string_view key, const char* successLine);
  void restoreCoins(const backend::UserDataReply& reply);
  void loadBoard(const std::string& statistic, int count, const std::string& firstText,
                 std::optional<std::int64_t> version = std::nullopt);
  void showBoardChoice();
  void fitBoard();
  net::BackendClient* client();

  ProfileStore* profile_ = nullptr;
  // The restarting board the label shows, if any: which, its version, and whether that is a past one.
  const ModeBoardDef* shownMode_ = nullptr;
  std::int64_t shownVersion_ = 0;
  bool shownPast_ = false;
  RecordReplays* replays_ = nullptr;
};

}  // namespace mopo

// The lobby against the real room service on loopback: devices are whole game runtimes in this process,
// each with its own connection, driven by taps on the lobby's own buttons.
#include "game/online/LobbyMainPanel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/net/rooms/RoomClient.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/Numbering.h"
#include "game/online/LobbyNames.h"
#include "game/online/PlayerListEntry.h"
#include "game/online/RoomListEntry.h"
#include "game/profile/ProfileKeys.h"
#include "game/tracks/trackmanager.h"
#include "scenes/GameRuntime.h"
#include "engine/net/rooms/RoomNetwork.h"
#include "services/rooms/RoomService.h"

namespace mopo {
namespace {

namespace n = lobbynames;
using net::rooms::RoomClient;

// One player's game: a runtime with its own connection to the service, in the lobby.
RuntimeConfig onService(std::uint16_t port, const std::string& profilePath) {
  RuntimeConfig config;
  config.rooms = {"127.0.0.1", port, "1", 3000};
  config.profilePath = profilePath;
  return config;
}

struct Device {
  GameRuntime game;
  RoomClient* rooms;

  // With a profile file, a device made again on it finds what the one before kept.
  Device(std::uint16_t port, const std::string& name, const std::string& profilePath = "")
      : game(onService(port, profilePath)), rooms(&game.rooms().client()) {
    game.profile().setString(keys::myname, name);
    // The race scene is another part's content; where it is not built, an empty one stands in.
    if (!game.engine().sceneIndex(n::onlineScene)) game.engine().registerScene(3, n::onlineScene, [](Scene&) {});
  }

  void openLobby() { ASSERT_TRUE(game.engine().loadSceneNow(kLobbyScene)); }
  Scene& scene() { return *game.engine().scene(); }
  GameObject& at(const char* name) {
    GameObject* o = scene().find(Name(name));
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  LobbyMainPanel& lobby() { return *at(n::LobbyMainPanel).getComponent<LobbyMainPanel>(); }
  bool showing(const char* panel) {
    GameObject* p = scene().find(Name(panel));
    return p && p->activeInHierarchy();
  }
  void tap(GameObject& o) { EXPECT_TRUE(game.uiInput().clickElement(o)) << o.name(); }
  void tap(const char* name) { tap(at(name)); }
  // The create panel's fields, found through the lobby: finding by name sees shown panels only.
  ui::InputField& field(const char* name) {
    return *(std::string(name) == n::MaxPlayersInputField ? lobby().MaxPlayersInputField : lobby().RoomNameInputField);
  }
  void type(const char* name, const std::string& text) { field(name).setText(text); }
  bool startShown() {
    GameObject* start = lobby().StartGameButton.get();
    return start && start->activeInHierarchy();
  }
  // The row of a player, by actor number.
  PlayerListEntry* row(std::uint32_t actor) {
    auto it = lobby().playerListEntries.find(actor);
    return it != lobby().playerListEntries.end() && it->second ? it->second->getComponent<PlayerListEntry>() : nullptr;
  }
  PlayerListEntry* ownRow() { return row(rooms->actor()); }
};

class LobbyRooms : public ::testing::Test {
 protected:
  void SetUp() override {
    mopo::rooms::RoomServiceSettings s;
    s.log = [](std::string_view) {};
    s.lobbyUpdateMs = 0;
    service = std::make_unique<mopo::rooms::RoomService>(s);
    ASSERT_TRUE(service->start()) << service->error();
  }
  void TearDown() override {
    devices.clear();
    service->stop();
  }

  // A fresh service, so rooms of an earlier case, kept for their dropped players, are not listed.
  void restartService() {
    devices.clear();
    service->stop();
    SetUp();
  }

  Device& device(const std::string& name) {
    devices.push_back(std::make_unique<Device>(service->port(), name));
    devices.back()->openLobby();
    return *devices.back();
  }

  // Runs every device's frames until `done` holds; the service answers in real time, so this waits
  // for it, up to a few seconds.
  bool settle(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < until) {
      for (auto& d : devices) d->game.frames(1);
      if (done()) {
        for (auto& d : devices) d->game.frames(1);  // rows start, removals land
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // A few frames on every device, for answers that should not come.
  void idle(int frames = 30) {
    for (int i = 0; i < frames; ++i) {
      for (auto& d : devices) d->game.frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  bool connected(Device& d) {
    return settle([&] { return d.showing(n::SelectionPanel); });
  }
  // Creates a room from the create panel with the typed name and maximum.
  bool create(Device& d, const std::string& name, const std::string& max = "16") {
    d.tap(n::OpenCreateRoomButton);
    d.type(n::RoomNameInputField, name);
    d.type(n::MaxPlayersInputField, max);
    d.tap(n::CreateRoomButton);
    return settle([&] { return d.showing(n::InsideRoomPanel) && d.rooms->room(); });
  }
  // Opens the room list and joins the room of that name from its row.
  bool joinFromList(Device& d, const std::string& room) {
    if (!d.showing(n::RoomListPanel)) d.tap(n::RoomListButton);
    if (!settle([&] { return d.lobby().roomListEntries.count(room) > 0; })) return false;
    d.tap(*d.lobby().roomListEntries.at(room)->findChild(Name(n::JoinRoomButton)));
    return settle([&] { return d.showing(n::InsideRoomPanel) && d.rooms->room(); });
  }

  std::unique_ptr<mopo::rooms::RoomService> service;
  std::vector<std::unique_ptr<Device>> devices;
};

std::string text(const Ref<ui::Text>& t) { return t ? t->text : "(none)"; }

TEST_F(LobbyRooms, LoginUsesTheNameOrANonameNicknameWithAnError) {
  std::vector<std::string> errors;
  log::setSink([&](log::Level level, std::string_view line) {
    if (level == log::Level::Error) errors.emplace_back(line);
  });
  Device& named = device("Sami");
  ASSERT_TRUE(connected(named));
  EXPECT_EQ(named.rooms->nickname(), "Sami");
  EXPECT_EQ(named.field(n::RoomNameInputField).text(), "Sami's game");
  EXPECT_TRUE(errors.empty());

  Device& unnamed = device("");
  ASSERT_TRUE(connected(unnamed));
  log::setSink(nullptr);
  const std::string nick = unnamed.rooms->nickname();
  ASSERT_EQ(nick.rfind("noname", 0), 0u) << nick;
  const int number = std::stoi(nick.substr(6));
  EXPECT_GE(number, 0);
  EXPECT_LE(number, 9998);
  EXPECT_EQ(errors, std::vector<std::string>{"Player Name is invalid."});
  EXPECT_EQ(unnamed.field(n::RoomNameInputField).text(), "'s game");
}

TEST_F(LobbyRooms, ARoomCarriesItsTrackInItsNameToTheListAndToTheJoiner) {
  struct Case {
    int track;                   // the creator's "multitrackis"
    std::string typed, max;      // the create panel's two fields
    std::string room;            // the room's name ("" : a random "Room " name)
    std::string shown;           // the row's name label
    const char* picture;         // the row's child 0
    std::string count;           // the row's count label
    int stored;                  // the joiner's "multitrackis" after the join (7, no track, before it)
  };
  const Case cases[] = {
      {3, "Hill", "8", "x3t-Hill", "Hill", n::rata4, "1 / 8", 3},
      {2, "Fast", "1", "x2t-Fast", "Fast", n::rata3, "1 / 2", 2},
      {1, "Dusk", "40", "x1t-Dusk", "Dusk", n::rata2, "1 / 16", 1},
      {0, "Zero", "abc", "x0t-Zero", "Zero", n::rata1, "1 / 2", 0},
      {4, "Far", "16", "x4t-Far", "Far", n::rata5, "1 / 16", 7},
      {2, "", "5", "", "", n::rata1, "1 / 5", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + " on track " + std::to_string(c.track));
    restartService();
    Device& host = device("Host");
    host.game.profile().setInt(keys::multitrackis, c.track);
    Device& guest = device("Guest");
    guest.game.profile().setInt(keys::multitrackis, 7);
    ASSERT_TRUE(connected(host) && connected(guest));
    ASSERT_TRUE(create(host, c.typed, c.max));
    const std::string room = host.rooms->room()->name;
    if (c.room.empty()) {
      ASSERT_EQ(room.rfind("Room ", 0), 0u) << room;
      const int number = std::stoi(room.substr(5));
      EXPECT_TRUE(number >= 1000 && number <= 9999) << room;
    } else {
      EXPECT_EQ(room, c.room);
    }

    guest.tap(n::RoomListButton);
    ASSERT_TRUE(settle([&] { return guest.lobby().roomListEntries.count(room) > 0; }));
    EXPECT_TRUE(guest.showing(n::RoomListPanel));
    GameObject& row = *guest.lobby().roomListEntries.at(room);
    auto* entry = row.getComponent<RoomListEntry>();
    EXPECT_EQ(text(entry->RoomNameText), c.shown.empty() ? room : c.shown);
    EXPECT_EQ(text(entry->RoomPlayersText), c.count);
    EXPECT_EQ(row.child(0)->getComponent<ui::Image>()->picture, c.picture);

    ASSERT_TRUE(joinFromList(guest, room));
    EXPECT_FALSE(guest.rooms->inLobby()) << "a row leaves the listing before it joins";
    EXPECT_TRUE(guest.lobby().cachedRoomList.empty());
    EXPECT_EQ(guest.game.profile().getInt(keys::multitrackis), c.stored);
  }
}

TEST_F(LobbyRooms, TheStartButtonIsTheMastersAndWaitsForEveryone) {
  Device& a = device("Anna");
  Device& b = device("Ben");
  ASSERT_TRUE(connected(a) && connected(b));
  a.game.profile().setInt(keys::multitrackis, 2);
  ASSERT_TRUE(create(a, "Fast"));
  ASSERT_TRUE(joinFromList(b, "x2t-Fast"));
  ASSERT_TRUE(settle([&] { return a.row(2) && b.row(1) && a.row(2)->started() && b.ownRow()->started(); }));
  const std::uint32_t actorA = a.rooms->actor(), actorB = b.rooms->actor();

  // Every row's first state: names, the local row's button only, and what the rows published.
  ASSERT_TRUE(settle([&] {
    const auto* p = a.rooms->room()->player(actorB);
    return p && p->property(n::PlayerLives) && p->property(n::PlayerLoadedLevel);
  }));
  for (Device* d : {&a, &b}) {
    EXPECT_EQ(text(d->row(actorA)->PlayerNameText), "Anna");
    EXPECT_EQ(text(d->row(actorB)->PlayerNameText), "Ben");
    EXPECT_TRUE(d->ownRow()->PlayerReadyButton->activeInHierarchy());
    const std::uint32_t other = d == &a ? actorB : actorA;
    EXPECT_FALSE(d->row(other)->PlayerReadyButton->activeSelf());
    for (std::uint32_t actor : {actorA, actorB}) {
      const auto* p = d->rooms->room()->player(actor);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(*p->property(n::PlayerLives), net::rooms::Value{std::int32_t{3}});
      EXPECT_EQ(*p->property(n::PlayerLoadedLevel), net::rooms::Value{false});
      EXPECT_EQ(*p->property(n::IsPlayerReady), net::rooms::Value{false});
      EXPECT_EQ(p->score, 0);
    }
  }

  // Presses of the ready buttons, in turn, and where the start button is after each.
  struct Step {
    Device* presses;
    bool aReady, bReady, startOnA;
  };
  const Step steps[] = {
      {nullptr, false, false, false}, {&a, true, false, false}, {&b, true, true, true},
      {&a, false, true, false},       {&a, true, true, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string("A ") + (s.aReady ? "ready" : "not") + ", B " + (s.bReady ? "ready" : "not"));
    if (s.presses) s.presses->tap(*s.presses->ownRow()->PlayerReadyButton);
    ASSERT_TRUE(settle([&] {
      return a.row(actorB)->isPlayerReady == s.bReady && b.row(actorA)->isPlayerReady == s.aReady &&
             a.startShown() == s.startOnA;
    }));
    EXPECT_FALSE(b.startShown());
    for (Device* d : {&a, &b}) {
      EXPECT_EQ(text(d->row(actorA)->PlayerReadyButtonText), s.aReady ? "Ready!" : "Ready?\nPress me!");
      EXPECT_EQ(text(d->row(actorB)->PlayerReadyButtonText), s.bReady ? "Ready!" : "Ready?\nPress me!");
      EXPECT_EQ(d->row(actorA)->PlayerReadyImage->activeSelf(), s.aReady);
    }
  }

  // A third player who has not pressed yet holds the start back; then the master leaves, and the
  // next lowest actor gets the button once everyone left is ready.
  Device& c = device("Cleo");
  ASSERT_TRUE(connected(c));
  ASSERT_TRUE(joinFromList(c, "x2t-Fast"));
  ASSERT_TRUE(settle([&] { return a.row(c.rooms->actor()) && !a.startShown(); }));
  a.tap(n::LeaveGameButton);
  ASSERT_TRUE(settle([&] { return a.showing(n::SelectionPanel) && b.rooms->isMaster() && !b.row(actorA); }));
  EXPECT_TRUE(a.lobby().playerListEntries.empty());
  EXPECT_FALSE(b.startShown());
  EXPECT_FALSE(c.startShown());
  c.tap(*c.ownRow()->PlayerReadyButton);
  ASSERT_TRUE(settle([&] { return b.startShown(); }));
  EXPECT_FALSE(c.startShown());
}

TEST_F(LobbyRooms, TheMastersStartLoadsTheRaceForEveryMemberAndTheRoomStaysOpen) {
  Device& a = device("Anna");
  Device& b = device("Ben");
  ASSERT_TRUE(connected(a) && connected(b));
  a.game.profile().setInt(keys::multitrackis, 2);
  ASSERT_TRUE(create(a, "Fast"));
  ASSERT_TRUE(joinFromList(b, "x2t-Fast"));
  ASSERT_TRUE(settle([&] { return a.ownRow() && b.ownRow() && a.ownRow()->started() && b.ownRow()->started(); }));
  a.tap(*a.ownRow()->PlayerReadyButton);
  b.tap(*b.ownRow()->PlayerReadyButton);
  ASSERT_TRUE(settle([&] { return a.startShown(); }));
  a.tap(*a.lobby().StartGameButton);
  ASSERT_TRUE(settle([&] { return a.scene().name() == n::onlineScene && b.scene().name() == n::onlineScene; }));
  EXPECT_EQ(a.rooms->room()->scene, n::onlineScene);
  EXPECT_TRUE(a.rooms->room()->open);
  EXPECT_TRUE(a.rooms->room()->visible);

  // A player who comes later still finds the room and goes straight into the race.
  Device& c = device("Cleo");
  ASSERT_TRUE(connected(c));
  ASSERT_TRUE(c.showing(n::SelectionPanel));
  c.tap(n::RoomListButton);
  ASSERT_TRUE(settle([&] { return c.lobby().roomListEntries.count("x2t-Fast") > 0; }));
  c.tap(*c.lobby().roomListEntries.at("x2t-Fast")->findChild(Name(n::JoinRoomButton)));
  ASSERT_TRUE(settle([&] { return c.scene().name() == n::onlineScene; }));
  EXPECT_EQ(c.game.profile().getInt(keys::multitrackis), 2);
}

TEST_F(LobbyRooms, JoinRandomFindsAnOpenRoomOrOpensAFreshOne) {
  Device& a = device("Anna");
  Device& b = device("Ben");
  ASSERT_TRUE(connected(a) && connected(b));
  a.tap(n::JoinRandomRoomButton);
  EXPECT_TRUE(a.showing(n::JoinRandomRoomPanel));
  ASSERT_TRUE(settle([&] { return a.showing(n::InsideRoomPanel) && a.rooms->room(); }));
  const std::string room = a.rooms->room()->name;
  ASSERT_EQ(room.rfind("Room ", 0), 0u) << room;
  const int number = std::stoi(room.substr(5));
  EXPECT_TRUE(number >= 1000 && number <= 9999) << room;
  EXPECT_EQ(a.rooms->room()->maxPlayers, 16);
  EXPECT_EQ(a.rooms->room()->playerKeepMs, 10000u);

  b.game.profile().setInt(keys::multitrackis, 3);
  b.tap(n::JoinRandomRoomButton);
  ASSERT_TRUE(settle([&] { return b.showing(n::InsideRoomPanel) && b.rooms->room(); }));
  EXPECT_EQ(b.rooms->room()->name, room);
  EXPECT_EQ(b.game.profile().getInt(keys::multitrackis), 3) << "a room without a track changes nothing";
}

TEST_F(LobbyRooms, BackLeavesTheListingAndAFailedJoinReturnsToTheChoice) {
  Device& a = device("Anna");
  Device& b = device("Ben");
  ASSERT_TRUE(connected(a) && connected(b));
  a.game.profile().setInt(keys::multitrackis, 3);
  ASSERT_TRUE(create(a, "Hill"));
  b.tap(n::RoomListButton);
  ASSERT_TRUE(settle([&] { return b.lobby().roomListEntries.size() == 1; }));
  Ref<GameObject> row = b.lobby().roomListEntries.begin()->second;
  b.tap(n::BackButton);
  idle(2);
  EXPECT_TRUE(b.showing(n::SelectionPanel));
  EXPECT_FALSE(b.rooms->inLobby());
  EXPECT_TRUE(b.lobby().cachedRoomList.empty());
  EXPECT_FALSE(row) << "the rows go with the listing";

  // A row whose room has gone by the time it is pressed comes back to the choice.
  b.tap(n::RoomListButton);
  ASSERT_TRUE(settle([&] { return b.lobby().roomListEntries.size() == 1; }));
  GameObject& stale = *b.lobby().roomListEntries.begin()->second;
  stale.getComponent<RoomListEntry>()->roomName = "x3t-Gone";
  b.tap(*stale.findChild(Name(n::JoinRoomButton)));
  EXPECT_FALSE(b.rooms->inLobby());
  ASSERT_TRUE(settle([&] { return b.showing(n::SelectionPanel); }));
  EXPECT_EQ(b.rooms->room(), nullptr);

  // So does a create the service refuses: the name is taken.
  b.game.profile().setInt(keys::multitrackis, 3);
  b.tap(n::OpenCreateRoomButton);
  b.type(n::RoomNameInputField, "Hill");
  b.tap(n::CreateRoomButton);
  ASSERT_TRUE(settle([&] { return b.showing(n::SelectionPanel); }));
  EXPECT_EQ(b.rooms->room(), nullptr);
}

TEST_F(LobbyRooms, TheGarageButtonLeavesTheServiceForGood) {
  Device& a = device("Anna");
  Device& b = device("Ben");
  ASSERT_TRUE(connected(a) && connected(b));
  ASSERT_TRUE(create(a, "Fast"));
  ASSERT_TRUE(joinFromList(b, a.rooms->room()->name));
  ASSERT_TRUE(settle([&] { return a.row(b.rooms->actor()) != nullptr; }));
  const std::uint32_t actorB = b.rooms->actor();
  b.tap(n::GarageButton);
  // Gone from the room at once, not kept for a rejoin.
  ASSERT_TRUE(settle([&] { return b.scene().index() == kGarageScene && !a.row(actorB); }));
  EXPECT_FALSE(b.rooms->connected());
  EXPECT_FALSE(b.game.profile().hasKey(keys::racetoken));
  EXPECT_EQ(a.rooms->room()->players.size(), 1u);
}

// A game killed in a room before the race and started again within the keep time is back on the room
// panel as the same player, ready as the room kept it; leaving the room then forgets the place.
TEST_F(LobbyRooms, AGameKilledInARoomComesBackIntoItAsItWas) {
  const std::string path = ::testing::TempDir() + "mopo_lobby_rejoin_" + std::to_string(::getpid()) + ".db";
  std::remove(path.c_str());
  Device& a = device("Anna");
  devices.push_back(std::make_unique<Device>(service->port(), "Ben", path));
  devices.back()->openLobby();
  Device* b = devices.back().get();
  ASSERT_TRUE(connected(a) && connected(*b));
  ASSERT_TRUE(create(a, "Fast"));
  ASSERT_TRUE(joinFromList(*b, a.rooms->room()->name));
  const std::uint32_t actorB = b->rooms->actor();
  ASSERT_TRUE(settle([&] { return a.row(actorB) && b->ownRow() && b->ownRow()->started() && a.ownRow()->started(); }));
  for (Device* d : {&a, b}) d->tap(*d->ownRow()->PlayerReadyButton);
  ASSERT_TRUE(settle([&] { return a.startShown() && b->game.profile().hasKey(keys::racetoken); }));

  // Killed: the line ends without leaving, and the game is gone.
  b->rooms->drop();
  devices.pop_back();
  ASSERT_TRUE(settle([&] { return !a.rooms->room()->player(actorB)->active; }));
  devices.push_back(std::make_unique<Device>(service->port(), "Ben", path));
  b = devices.back().get();
  ASSERT_TRUE(b->game.loadScene("0"));
  ASSERT_TRUE(settle([&] {
    return b->scene().index() == kLobbyScene && b->showing(n::InsideRoomPanel) && b->ownRow() &&
           b->ownRow()->started() && a.rooms->room()->player(actorB)->active;
  }));
  EXPECT_EQ(b->rooms->actor(), actorB);
  EXPECT_EQ(b->rooms->room()->name, a.rooms->room()->name);
  EXPECT_TRUE(b->row(a.rooms->actor()) != nullptr);
  idle();  // a ready state reset on the way back would reach the master by now
  EXPECT_TRUE(b->ownRow()->isPlayerReady);
  EXPECT_EQ(text(b->ownRow()->PlayerReadyButtonText), "Ready!");
  EXPECT_TRUE(a.row(actorB)->isPlayerReady);
  EXPECT_TRUE(a.startShown());

  b->tap(n::LeaveGameButton);
  ASSERT_TRUE(settle([&] { return b->showing(n::SelectionPanel) && !a.row(actorB); }));
  EXPECT_FALSE(b->game.profile().hasKey(keys::racetoken));
  devices.clear();
  std::remove(path.c_str());
}

TEST_F(LobbyRooms, TheRidingSetUpTakesTheTrackFromTheRoomItIsIn) {
  Device& a = device("Anna");
  ASSERT_TRUE(connected(a));
  a.game.profile().setInt(keys::multitrackis, 3);
  ASSERT_TRUE(create(a, "Hill"));
  a.game.profile().setInt(keys::multitrackis, 0);
  a.game.profile().setInt(keys::maa, kOnlineTrack);
  ASSERT_TRUE(a.game.engine().loadSceneNow(kRidingScene));
  a.game.frames(2);
  EXPECT_EQ(a.game.profile().getInt(keys::multitrackis), 3);
  auto* setUp = a.scene().find(Name("trackmanager"))->getComponent<trackmanager>();
  EXPECT_EQ(setUp->roomName, "x3t-Hill");
  EXPECT_EQ(setUp->tracktype, 2);
}

}  // namespace
}  // namespace mopo

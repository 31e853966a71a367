// Three games in one process race in one room of a real room service on loopback: the master creates
// "x2t-Fast", the others join, the master loads "online" for all. Each device then has the three
// riders' bikes (its own and two copies), flags and name tags; the streams dress the copies; a win
// pays the winner and tells each other rider once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/net/rooms/NetworkedView.h"
#include "engine/net/rooms/RoomNetwork.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiElement.h"
#include "game/Numbering.h"
#include "game/online/BikeDress.h"
#include "game/online/KingRaceNames.h"
#include "game/online/RoomGameManager.h"
#include "game/online/verkkotiedot.h"
#include "game/profile/ProfileKeys.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/rengaskoskee.h"
#include "scenes/GameRuntime.h"
#include "scenes/online/TagClearOfBoard.h"
#include "services/rooms/RoomService.h"

namespace mopo {
namespace {

using net::rooms::NetworkedView;

struct Rider {
  std::unique_ptr<GameRuntime> game;
  std::string name;
  net::rooms::RoomNetwork& rooms() { return game->rooms(); }
  Scene& scene() { return *game->engine().scene(); }
  // This device's own bike, or null.
  GameObject* ownBike() {
    for (GameObject* b : scene().findAllWithTag(Name("Player")))
      if (auto* v = b->getComponent<NetworkedView>(); v && v->isMine()) return b;
    return nullptr;
  }
  GameObject* copyOf(const std::string& owner) {
    for (GameObject* b : scene().findAllWithTag(Name("Player")))
      if (auto* v = b->getComponent<NetworkedView>(); v && !v->isMine() && v->ownerNickname() == owner) return b;
    return nullptr;
  }
  std::vector<std::string> notices() {
    std::vector<std::string> out;
    GameObject* canvas = scene().find(Name("Canvas"));
    for (const auto& c : canvas->children())
      if (c->name() == kingnames::newKingNotice && !c->removed())
        if (auto* t = c->getComponentInChildren<ui::Text>(true)) out.push_back(t->text);
    return out;
  }
};

class OnlineRace : public ::testing::Test {
 protected:
  // The last rider's profile is the file at `lastProfile` when one is given, so a game started anew
  // finds what the one before it kept.
  explicit OnlineRace(rooms::RoomServiceSettings settings = {}, std::string lastProfile = "") {
    const std::uint32_t silentMs = settings.peerTimeoutMs;
    service = std::make_unique<rooms::RoomService>(std::move(settings));
    EXPECT_TRUE(service->start()) << service->error();
    for (const char* name : {"Sami", "Aino", "Veli"}) {
      RuntimeConfig config;
      config.rooms.port = service->port();
      config.rooms.timeoutMs = silentMs;  // the game and the service notice a silent line alike
      if (std::string(name) == "Veli") config.profilePath = lastProfile;
      Rider r{std::make_unique<GameRuntime>(config), name};
      ProfileStore& p = r.game->profile();
      p.setString(keys::myname, name);
      p.setInt(keys::maa, kOnlineTrack);
      p.setInt(keys::mopo, 2);
      p.setInt(keys::coins, 100);
      p.setInt(keys::tutotehty, 1);  // a rider who has raced online is past the first ride's tutorial
      r.rooms().setAutomaticallySyncScene(true);
      riders.push_back(std::move(r));
    }
  }

  // Frames every game until `done` holds or thirty seconds of wall time have passed.
  bool until(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
      for (Rider& r : riders)
        if (r.game) r.game->frames(1, 1.f / 60.f);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  bool all(const std::function<bool(Rider&)>& f) {
    for (Rider& r : riders)
      if (!f(r)) return false;
    return true;
  }

  void meetInTheRace() {
    for (Rider& r : riders) r.rooms().client().connect(r.name);
    ASSERT_TRUE(until([&] { return all([](Rider& r) { return r.rooms().client().connected(); }); }));
    riders[0].rooms().client().createRoom({"x2t-Fast", 16});
    ASSERT_TRUE(until([&] { return riders[0].rooms().client().room() != nullptr; }));
    riders[1].rooms().client().joinRoom("x2t-Fast");
    riders[2].rooms().client().joinRoom("x2t-Fast");
    ASSERT_TRUE(until([&] {
      return all([](Rider& r) { return r.rooms().client().room() && r.rooms().players().size() == 3; });
    }));
    riders[0].rooms().client().loadScene(kingnames::sceneName);
    // Every device: in the race scene with all three bikes.
    ASSERT_TRUE(until([&] {
      return all([](Rider& r) {
        return r.scene().index() == kingnames::kOnlineScene && r.scene().findAllWithTag(Name("Player")).size() == 3 &&
               r.scene().findAllWithTag(Name(kingnames::flagTag)).size() == 3 &&
               r.scene().findAllWithTag(Name(kingnames::nameTagTag)).size() == 3;
      });
    }));
  }

  std::unique_ptr<rooms::RoomService> service;
  std::vector<Rider> riders;
};

TEST_F(OnlineRace, ThreeRidersRaceAndTheFirstPastAThousandWins) {
  meetInTheRace();

  // Each own bike starts two metres right of the start place per player in the room: 6 with three.
  for (Rider& r : riders) {
    GameObject* own = r.ownBike();
    ASSERT_NE(own, nullptr) << r.name;
    EXPECT_EQ(own->name(), r.name);
    const Vec3 start = r.scene().find(Name(kingnames::alkupaikka))->position();
    EXPECT_NEAR(own->position().x, start.x + 6, 0.5f) << r.name;
    EXPECT_EQ(r.copyOf(r.name), nullptr);
  }

  // The streams dress the copies: a chat line, and the crown of a rider who holds it.
  riders[1].ownBike()->getComponent<verkkotiedot>()->sendmymessagee("hei!");
  ASSERT_TRUE(until([&] {
    GameObject* copy = riders[0].copyOf("Aino");
    return copy && copy->child(0)->activeSelf() && copy->child(0)->child(0)->getComponent<TextMesh>()->text == "hei!";
  }));

  // Aino and Veli have banked 50 each; Sami passes 1000 with a wheelie over 10 coming down.
  // Their bikes are held still, so no wheelie of theirs runs on while the call is on its way.
  for (int i : {1, 2}) {
    auto* car = riders[i].ownBike()->getComponent<MobileCarController>();
    car->_rig->setConstraints({true, true, true});
    car->mytimescore = 50;
    car->mytime = 0;
    car->eturengasoliylhaal = 0;
  }
  MobileCarController* winner = riders[0].ownBike()->getComponent<MobileCarController>();
  // Riding, its flag found (1 s in), upright with the front wheel down: the next step ends the wheelie.
  auto* front = winner->eturengas->getComponent<rengaskoskee>();
  ASSERT_TRUE(until([&] { return winner->elossa == 1 && winner->mylippu && !winner->_isFliped && front->koskee == 1; }));
  winner->mytimescore = 995;
  winner->mytime = 11;
  winner->eturengasoliylhaal = 1;
  ASSERT_TRUE(until([&] { return winner->mytimescore == 0 && winner->mytime == 0; }));
  EXPECT_EQ(riders[0].game->profile().getInt(keys::coins), 100 + 2000 + 3018) << "room record " << winner->roomrecord;

  // The others each hear it once: their run is banked and they start again from 0.
  ASSERT_TRUE(until([&] {
    return all([](Rider& r) { return r.name == "Sami" || r.game->profile().getInt(keys::coins) == 250; });
  }));
  for (int i = 0; i < 30; ++i) until([] { return true; });  // time for any second call to arrive
  for (Rider& r : riders) {
    const auto n = r.notices();
    EXPECT_EQ(std::count(n.begin(), n.end(), "Sami Won...!\n"), r.name == "Sami" ? 0 : 1) << r.name;
    if (r.name == "Sami") continue;
    EXPECT_EQ(r.game->profile().getInt(keys::coins), 250) << r.name;
    EXPECT_FLOAT_EQ(r.ownBike()->getComponent<MobileCarController>()->mytimescore, 0.f) << r.name;
  }

  // The winning attempt also set the room record: Sami's flag stands furthest right, so Sami holds
  // the crown, and the other devices show it on Sami's copy.
  EXPECT_EQ(winner->oonkokingi, 1);
  auto helmetOf = [](GameObject* bike) {
    GameObject* head = bike->findChild(Name("Driver"))->findChild(Name("Head"));
    return head->getComponentInChildren<SpriteRenderer>(true)->pictureName();
  };
  ASSERT_TRUE(until([&] {
    return helmetOf(riders[1].copyOf("Sami")) == "rider_helmet_gold" &&
           helmetOf(riders[2].copyOf("Sami")) == "rider_helmet_gold";
  }));
  EXPECT_EQ(helmetOf(riders[1].ownBike()), "rider_helmet");
}

// Name tags ride above and behind their bikes, where the score board's card sits in landscape, and
// the three bikes stand in one place at the start.
TEST_F(OnlineRace, NameTagsStayClearOfTheScoreBoardAndOfEachOther) {
  meetInTheRace();
  auto overlapsBoard = [](Rider& r, GameObject& tag) {
    auto* label = tag.child(0)->getComponent<TextMesh>();
    auto* board = r.scene().find(Name(kingnames::scoreboard))->getComponent<ui::UiElement>();
    const Camera* camera = r.scene().find(Name(kingnames::MainCamera))->getComponent<Camera>();
    const Rect c = board->canvasRect();
    const CanvasMapping canvas = CanvasMapping::fit(1280, 720);
    const Vec2 low = camera->mapping({1280, 720}).toWorld(canvas.toPixels({c.x, c.y}));
    const Vec2 high = camera->mapping({1280, 720}).toWorld(canvas.toPixels({c.x + c.w, c.y + c.h}));
    const Rect box = labelBox({tag.position().x, tag.position().y}, label->size, label->text);
    return box.x < high.x && box.x + box.w > low.x && box.y < high.y && box.y + box.h > low.y;
  };
  // Once every tag follows its bike and carries its name (a second or two in).
  auto labelled = [](Rider& r) {
    for (GameObject* tag : r.scene().findAllWithTag(Name(kingnames::nameTagTag)))
      if (tag->child(0)->getComponent<TextMesh>()->text.empty()) return false;
    return true;
  };
  ASSERT_TRUE(until([&] { return all(labelled); }));
  for (int i = 0; i < 60; ++i) until([] { return true; });
  for (Rider& r : riders)
    for (GameObject* tag : r.scene().findAllWithTag(Name(kingnames::nameTagTag)))
      EXPECT_FALSE(overlapsBoard(r, *tag)) << r.name << " sees " << tag->child(0)->getComponent<TextMesh>()->text;
  auto boxOf = [](GameObject& tag) {
    auto* label = tag.child(0)->getComponent<TextMesh>();
    return labelBox({tag.position().x, tag.position().y}, label->size, label->text);
  };
  for (Rider& r : riders) {
    const std::vector<GameObject*> tags = r.scene().findAllWithTag(Name(kingnames::nameTagTag));
    for (std::size_t i = 0; i < tags.size(); ++i)
      for (std::size_t j = i + 1; j < tags.size(); ++j) {
        const Rect a = boxOf(*tags[i]);
        const Rect b = boxOf(*tags[j]);
        EXPECT_FALSE(a.x < b.x + b.w && a.x + a.w > b.x && a.y < b.y + b.h && a.y + a.h > b.y)
            << r.name << " sees " << tags[i]->child(0)->getComponent<TextMesh>()->text << " on "
            << tags[j]->child(0)->getComponent<TextMesh>()->text;
      }
  }
}

TEST_F(OnlineRace, MasterStartsTheCountdownOnceEveryoneHasLoaded) {
  meetInTheRace();
  ASSERT_TRUE(until([&] {
    return all([](Rider& r) { return r.rooms().client().room() && r.rooms().client().room()->countdownRunning; });
  }));
}

TEST_F(OnlineRace, PausePanelOnlineRestartsAndLeavesTheRaceForTheOthersToSee) {
  meetInTheRace();
  Rider& veli = riders[2];
  GameObject* bike = veli.ownBike();
  MobileCarController* car = bike->getComponent<MobileCarController>();
  auto click = [&](const char* name) {
    GameObject* button = veli.scene().find(Name(name));
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(veli.game->uiInput().clickElement(*button)) << name;
  };
  GameObject* panel = veli.scene().find(Name(kingnames::pausepanel));
  click("pausebutton");
  until([] { return true; });
  EXPECT_EQ(panel->localPosition(), (Vec3{0, 0, 0}));

  // Back to the start: the ride goes on, the panel stays where it is.
  bike->setPosition({40, 3, 0});
  click("restartbutton");
  until([] { return true; });
  EXPECT_NEAR(bike->position().x, veli.scene().find(Name(kingnames::alkupaikka))->position().x, 0.5f);
  EXPECT_EQ(panel->localPosition(), (Vec3{0, 0, 0}));
  EXPECT_EQ(veli.game->engine().time().timeScale, 1.f);

  // Leaving banks the run, takes Veli's objects out of the race and ends the connection.
  car->mytimescore = 20;
  click("lobbybutton");
  ASSERT_TRUE(until([&] {
    return !veli.rooms().client().connected() && riders[0].copyOf("Veli") == nullptr &&
           riders[1].copyOf("Veli") == nullptr &&
           riders[0].scene().findAllWithTag(Name(kingnames::flagTag)).size() == 2 &&
           riders[1].scene().findAllWithTag(Name(kingnames::nameTagTag)).size() == 2;
  }));
  EXPECT_EQ(veli.game->profile().getInt(keys::coins), 160);
}

TEST_F(OnlineRace, FlagButtonPutsTheLineOnTheRidersTagsAndCheerShowsEverywhere) {
  meetInTheRace();
  Rider& aino = riders[1];
  auto click = [&](const char* name) {
    GameObject* button = aino.scene().find(Name(name));
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(aino.game->uiInput().clickElement(*button)) << name;
  };
  aino.scene().find(Name(kingnames::InputField))->getComponent<ui::InputField>()->setTextWithoutNotify("hei");
  click("flagbutton");
  click("cheerbutton");
  // The cheer floats up on every device, at the same place on each canvas, for a second or so.
  auto cheerOn = [](Rider& r) { return r.scene().find(Name("Canvas"))->findChild(Name(kingnames::coinNotice)); };
  ASSERT_TRUE(until([&] { return all([&](Rider& r) { return cheerOn(r) != nullptr; }); }));
  for (Rider& r : riders) {  // it rises from (100, 100)
    EXPECT_FLOAT_EQ(cheerOn(r)->localPosition().x, 100.f) << r.name;
    EXPECT_NEAR(cheerOn(r)->localPosition().y, 100.f, 5.f) << r.name;
  }
  // The others label Aino's flag and name tag with the new nickname at their next look (every 2 s).
  auto labelled = [](Rider& r, const char* tag) {
    for (GameObject* o : r.scene().findAllWithTag(Name(tag)))
      if (auto* v = o->getComponent<NetworkedView>(); v && !v->isMine() && v->ownerNickname() == "Aino: hei*")
        return o->child(0)->getComponent<TextMesh>()->text == "Aino: hei*";
    return false;
  };
  ASSERT_TRUE(until([&] {
    return labelled(riders[0], kingnames::flagTag) && labelled(riders[2], kingnames::nameTagTag);
  }));
}

// ---- coming back after a drop -------------------------------------------------------------------------

// The service's clock is moved by hand, so the keep time passes without waiting for it.
rooms::RoomServiceSettings settingsWithClock(std::atomic<std::uint64_t>& shift) {
  rooms::RoomServiceSettings s;
  s.log = [](std::string_view) {};
  s.peerTimeoutMs = 1500;  // so a lost line is noticed in a test's time
  const auto origin = std::chrono::steady_clock::now();
  s.clockMs = [origin, &shift] {
    const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - origin);
    return static_cast<std::uint64_t>(real.count()) + shift.load();
  };
  return s;
}

// One file per test and process: ctest runs the tests side by side.
std::string freshProfilePath() {
  const std::string path = ::testing::TempDir() + "mopo_rejoin_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                           std::to_string(::getpid()) + ".db";
  std::remove(path.c_str());
  return path;
}

// Made before the race's games, which are handed the clock and the profile's file.
struct RejoinSetting {
  std::atomic<std::uint64_t> shift{0};
  std::string profilePath = freshProfilePath();
};

class OnlineRaceRejoin : protected RejoinSetting, public OnlineRace {
 protected:
  OnlineRaceRejoin() : OnlineRace(settingsWithClock(shift), profilePath) {}
  ~OnlineRaceRejoin() override { std::remove(profilePath.c_str()); }

  Rider& veli() { return riders[2]; }
  bool veliActive(Rider& r) {
    const net::rooms::RoomPlayer* p = r.rooms().client().room()->player(actor);
    return p && p->active;
  }
  bool veliInRoomOf(Rider& r) { return r.rooms().client().room()->player(actor) != nullptr; }
  // Veli's three objects as the room knows them.
  std::vector<std::uint32_t> veliObjects(Rider& r) {
    std::vector<std::uint32_t> ids;
    for (const auto& [id, o] : r.rooms().client().room()->objects)
      if (o.owner == actor) ids.push_back(id);
    return ids;
  }
  RoomGameManager* roomOf(Rider& r) {
    GameObject* o = r.scene().find(Name(kingnames::RoomGameManager));
    return o ? o->getComponent<RoomGameManager>() : nullptr;
  }
  bool reconnectingShown(Rider& r) {
    return r.scene().find(Name(kingnames::reconnectingNotice))->localPosition() == Vec3{0, 0, 0};
  }
  void sendAppEvent(Rider& r, InputEvent::Type type) { r.game->input().handle(InputEvent{.type = type}); }

  // Kills Veli's game in the race: the connection ends without leaving, and nothing else is said.
  void killVeli() {
    actor = veli().rooms().client().actor();
    ids = veliObjects(riders[0]);
    ASSERT_EQ(ids.size(), 3u);
    veli().rooms().client().drop();
    veli().game.reset();
    ASSERT_TRUE(until([&] { return !veliActive(riders[0]) && !veliActive(riders[1]); }));
  }
  // Starts Veli's game again with the profile the killed one left.
  void restartVeli() {
    RuntimeConfig config;
    config.rooms.port = service->port();
    config.rooms.timeoutMs = 1500;
    config.profilePath = profilePath;
    veli().game = std::make_unique<GameRuntime>(config);
    veli().game->loadScene("0");
  }

  std::uint32_t actor = 0;
  std::vector<std::uint32_t> ids;
};

TEST_F(OnlineRaceRejoin, AKilledGameBackWithinTheKeepTimeIsTheSameRiderWithItsObjects) {
  meetInTheRace();
  ASSERT_TRUE(until([&] { return veli().game->profile().hasKey(keys::racetoken); }));
  std::vector<Ref<GameObject>> copies;  // Veli's bike on the others' devices
  for (int i : {0, 1}) copies.emplace_back(riders[i].copyOf("Veli"));
  // Veli has 40 banked and a chat line on its nickname, which the room has heard.
  veli().ownBike()->getComponent<MobileCarController>()->mytimescore = 40;
  veli().rooms().client().setNickname("Veli: hei*");
  ASSERT_TRUE(until([&] {
    const net::rooms::RoomPlayer* p = riders[0].rooms().client().room()->player(veli().rooms().client().actor());
    return p->score == 40 && p->nickname == "Veli: hei*";
  }));
  killVeli();

  shift += 6000;  // well inside the 10 s the room keeps the place
  restartVeli();
  EXPECT_TRUE(veli().game->raceRejoin().waiting());
  ASSERT_TRUE(until([&] { return veli().scene().index() == kingnames::kOnlineScene && veli().ownBike(); }));
  ASSERT_TRUE(until([&] { return veliActive(riders[0]) && veliActive(riders[1]); }));

  // The same actor with the same three objects, its own again; no second set anywhere.
  EXPECT_EQ(veli().rooms().client().actor(), actor);
  EXPECT_EQ(veli().rooms().nickname(), "Veli: hei*") << "the nickname the room kept";
  EXPECT_EQ(veliObjects(veli()), ids);
  for (std::uint32_t id : ids) {
    NetworkedView* view = veli().rooms().view(id);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isMine());
    EXPECT_EQ(view->gameObject().name(), "Veli: hei*");
  }
  for (Rider& r : riders) {
    EXPECT_EQ(r.scene().findAllWithTag(Name("Player")).size(), 3u) << r.name;
    EXPECT_EQ(r.scene().findAllWithTag(Name(kingnames::flagTag)).size(), 3u) << r.name;
    EXPECT_EQ(r.scene().findAllWithTag(Name(kingnames::nameTagTag)).size(), 3u) << r.name;
  }
  // The others never saw Veli leave: the copies they had are the ones they have, and follow the bike.
  for (int i : {0, 1}) {
    ASSERT_TRUE(copies[i]) << riders[i].name;
    EXPECT_EQ(copies[i].get(), riders[i].copyOf("Veli: hei*"));
  }
  GameObject* bike = veli().ownBike();
  EXPECT_FLOAT_EQ(bike->getComponent<MobileCarController>()->mytimescore, 40.f) << "the total goes on";
  const float from = copies[0]->position().x;
  bike->getComponent<MobileCarController>()->_rig->setConstraints({true, true, true});
  bike->setPosition(bike->position() + Vec3(20, 0, 0));
  ASSERT_TRUE(until([&] { return copies[0]->position().x > from + 15; }));
}

// The room record and the flag it planted live on the rider's own player in the room, which a rejoin
// gets back; the service itself would build the flag where it was first made.
TEST_F(OnlineRaceRejoin, AGameStartedAgainHasItsRoomRecordAndItsFlagWhereTheyStood) {
  meetInTheRace();
  ASSERT_TRUE(until([&] { return veli().game->profile().hasKey(keys::racetoken); }));
  // The others stand still, so no attempt of theirs moves a flag of theirs meanwhile.
  for (int i : {0, 1}) riders[i].ownBike()->getComponent<MobileCarController>()->_rig->setConstraints({true, true, true});
  auto car = [&] { return veli().ownBike()->getComponent<MobileCarController>(); };
  // Ends an attempt with a wheelie of `metres` in hand (by the crash flag, which needs no ground
  // contact), once the bike rides with its flag found.
  auto attempt = [&](float metres) {
    MobileCarController* c = car();
    ASSERT_TRUE(until([&] { return c->elossa == 1 && c->mylippu; }));
    c->mytime = metres;
    c->_isFliped = true;
    ASSERT_TRUE(until([&] { return c->elossa == 0 && c->mytime == 0; }));
  };
  auto ownFlag = [&]() -> GameObject* {
    for (GameObject* f : veli().scene().findAllWithTag(Name(kingnames::flagTag)))
      if (f->getComponent<NetworkedView>()->isMine()) return f;
    return nullptr;
  };
  attempt(12);
  const float record = car()->roomrecord;  // 12, and what a wheelie in progress added meanwhile
  ASSERT_GE(record, 12.f);
  const Vec3 flagAt = car()->mylippu->position();
  ASSERT_TRUE(until([&] {
    const auto* p = riders[0].rooms().client().room()->player(veli().rooms().client().actor());
    return p && p->property("RoomRecord");
  }));
  killVeli();

  shift += 6000;
  restartVeli();
  ASSERT_TRUE(until([&] { return veli().scene().index() == kingnames::kOnlineScene && veli().ownBike() && ownFlag(); }));
  EXPECT_FLOAT_EQ(car()->roomrecord, record);
  EXPECT_FLOAT_EQ(veli().ownBike()->getComponent<verkkotiedot>()->myscore, record);
  EXPECT_NEAR(ownFlag()->position().x, flagAt.x, 0.01f);
  EXPECT_NEAR(ownFlag()->position().y, flagAt.y, 0.01f);
  // The others see the flag there too, not where the room first made it.
  auto flagOnSami = [&]() -> GameObject* {
    for (GameObject* f : riders[0].scene().findAllWithTag(Name(kingnames::flagTag)))
      if (f->getComponent<NetworkedView>()->ownerActor() == actor) return f;
    return nullptr;
  };
  ASSERT_TRUE(until([&] { return flagOnSami() && std::abs(flagOnSami()->position().y - flagAt.y) < 0.5f; }));

  // A shorter attempt is no record, and the crown check finds the kept flag right of the others' flags.
  attempt(11);
  EXPECT_FLOAT_EQ(car()->roomrecord, record);
  EXPECT_NEAR(ownFlag()->position().y, flagAt.y, 0.01f);
  EXPECT_EQ(car()->oonkokingi, 1);
}

TEST_F(OnlineRaceRejoin, ACrownedRiderStartedAgainWearsTheCrownAsSoonAsItsFlagIsBack) {
  meetInTheRace();
  ASSERT_TRUE(until([&] { return veli().game->profile().hasKey(keys::racetoken); }));
  for (int i : {0, 1}) riders[i].ownBike()->getComponent<MobileCarController>()->_rig->setConstraints({true, true, true});
  auto car = [&] { return veli().ownBike()->getComponent<MobileCarController>(); };
  auto helmetOf = [](GameObject* bike) {
    GameObject* head = bike->findChild(Name("Driver"))->findChild(Name("Head"));
    return head->getComponentInChildren<SpriteRenderer>(true)->pictureName();
  };
  // A record attempt puts Veli's flag right of the others' (still at the start): Veli is king.
  ASSERT_TRUE(until([&] { return car()->elossa == 1 && car()->mylippu; }));
  car()->mytime = 12;
  car()->_isFliped = true;
  ASSERT_TRUE(until([&] {
    const auto* p = riders[0].rooms().client().room()->player(veli().rooms().client().actor());
    return car()->oonkokingi == 1 && p && p->property("RoomRecord");
  }));
  killVeli();
  // While Veli is away the others forget the golden helmet, so only the restarted game can bring it back.
  for (int i : {0, 1}) setHelmets(*riders[i].copyOf("Veli"), "rider_helmet");

  shift += 6000;
  restartVeli();
  ASSERT_TRUE(until([&] { return veli().scene().index() == kingnames::kOnlineScene && veli().ownBike() && car()->mylippu; }));
  EXPECT_EQ(car()->oonkokingi, 1);
  EXPECT_EQ(helmetOf(veli().ownBike()), "rider_helmet_gold");
  EXPECT_TRUE(until([&] {
    return helmetOf(riders[0].copyOf("Veli")) == "rider_helmet_gold" &&
           helmetOf(riders[1].copyOf("Veli")) == "rider_helmet_gold";
  }));
  EXPECT_EQ(helmetOf(riders[0].ownBike()), "rider_helmet");
}

TEST_F(OnlineRaceRejoin, AKilledGameBackTooLateLandsInTheLobbyAfterTheOthersSawItLeave) {
  meetInTheRace();
  ASSERT_TRUE(until([&] { return veli().game->profile().hasKey(keys::racetoken); }));
  killVeli();

  shift += 11000;  // past the keep time
  ASSERT_TRUE(until([&] {
    return !veliInRoomOf(riders[0]) && !veliInRoomOf(riders[1]) && !riders[0].copyOf("Veli") && !riders[1].copyOf("Veli");
  }));
  restartVeli();
  ASSERT_TRUE(until([&] { return veli().scene().index() == kLobbyScene; }));
  EXPECT_FALSE(veli().game->profile().hasKey(keys::racetoken)) << "a refused seat is cleared";
  EXPECT_EQ(riders[0].scene().findAllWithTag(Name("Player")).size(), 2u);
}

// Sent to the background, the game drops out under a notice and comes back to the front as it was.
TEST_F(OnlineRaceRejoin, TheBackgroundIsADropAndTheRaceGoesOnInTheForeground) {
  meetInTheRace();
  actor = veli().rooms().client().actor();
  GameObject* bike = veli().ownBike();
  Ref<GameObject> copy(riders[0].copyOf("Veli"));
  sendAppEvent(veli(), InputEvent::Type::EnterBackground);
  ASSERT_TRUE(until([&] { return !veliActive(riders[0]); }));
  EXPECT_TRUE(roomOf(veli())->isReconnecting());
  EXPECT_TRUE(reconnectingShown(veli()));

  sendAppEvent(veli(), InputEvent::Type::EnterForeground);
  ASSERT_TRUE(until([&] { return veliActive(riders[0]) && !roomOf(veli())->isReconnecting(); }));
  EXPECT_FALSE(reconnectingShown(veli()));
  EXPECT_EQ(veli().ownBike(), bike);
  EXPECT_EQ(veli().rooms().client().actor(), actor);
  EXPECT_EQ(copy.get(), riders[0].copyOf("Veli"));
  EXPECT_EQ(veli().scene().findAllWithTag(Name("Player")).size(), 3u);
}

// A line that goes silent (no packets either way) is noticed by both ends; the game comes back by itself.
TEST_F(OnlineRaceRejoin, ALostLineComesBackByItselfUnderTheNotice) {
  meetInTheRace();
  actor = veli().rooms().client().actor();
  GameObject* bike = veli().ownBike();
  std::unique_ptr<GameRuntime> away = std::move(veli().game);  // runs no frames: nothing is sent or read
  ASSERT_TRUE(until([&] { return !veliActive(riders[0]); }));
  veli().game = std::move(away);
  ASSERT_TRUE(until([&] { return roomOf(veli())->isReconnecting(); }));
  EXPECT_TRUE(reconnectingShown(veli()));
  ASSERT_TRUE(until([&] { return !roomOf(veli())->isReconnecting() && veliActive(riders[0]); }));
  EXPECT_FALSE(reconnectingShown(veli()));
  EXPECT_EQ(veli().ownBike(), bike);
  EXPECT_EQ(veli().rooms().client().actor(), actor);
  EXPECT_EQ(veli().scene().index(), kingnames::kOnlineScene);
}

// Leaving the race from the pause panel while away gives the place up: the lobby, and no rejoin.
TEST_F(OnlineRaceRejoin, LeavingWhileAwayGivesThePlaceUp) {
  meetInTheRace();
  actor = veli().rooms().client().actor();
  sendAppEvent(veli(), InputEvent::Type::EnterBackground);
  ASSERT_TRUE(until([&] { return !veliActive(riders[0]); }));
  for (const char* button : {"pausebutton", "lobbybutton"})
    ASSERT_TRUE(veli().game->uiInput().clickElement(*veli().scene().find(Name(button)))) << button;
  sendAppEvent(veli(), InputEvent::Type::EnterForeground);
  ASSERT_TRUE(until([&] { return veli().scene().index() == kLobbyScene; }));
  EXPECT_FALSE(veli().game->profile().hasKey(keys::racetoken));
  EXPECT_FALSE(veliActive(riders[0])) << "no rejoin after leaving";
}

// Back to the front after the keep time: the service refuses, and the lobby follows.
TEST_F(OnlineRaceRejoin, TheForegroundAfterTheKeepTimeGoesToTheLobby) {
  meetInTheRace();
  actor = veli().rooms().client().actor();
  sendAppEvent(veli(), InputEvent::Type::EnterBackground);
  ASSERT_TRUE(until([&] { return !veliActive(riders[0]); }));
  shift += 11000;
  ASSERT_TRUE(until([&] { return !veliInRoomOf(riders[0]); }));
  sendAppEvent(veli(), InputEvent::Type::EnterForeground);
  ASSERT_TRUE(until([&] { return veli().scene().index() == kLobbyScene; }));
  EXPECT_FALSE(veli().game->profile().hasKey(keys::racetoken));
}

}  // namespace
}  // namespace mopo

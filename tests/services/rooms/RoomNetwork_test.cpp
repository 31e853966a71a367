// Networked objects between whole engines: each device is an Engine with its RoomNetwork, running real
// frames against a real room service on loopback.
#include "engine/net/rooms/RoomNetwork.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/net/rooms/NetworkedView.h"
#include "engine/net/rooms/TransformView.h"
#include "engine/physics/Rigidbody2D.h"
#include "services/rooms/RoomService.h"

namespace mopo::net::rooms {
namespace {

using Clock = std::chrono::steady_clock;

// An observed component with one value of every kind. `lie` makes the owner write a record the
// copies cannot read: 1 a float where the number goes, 2 one value short, 3 one value too many.
class Badge : public Component, public Observed {
  MOPO_COMPONENT(Badge)

 public:
  std::int32_t number = 0;
  std::string text;
  float speed = 0;
  bool lit = false;
  Vec2 spot;
  int lie = 0;
  int reads = 0;
  std::vector<std::string> calls;
  NetworkedView* view = nullptr;

  void start() override {
    view = gameObject().getComponent<NetworkedView>();
    view->observe(this);
    view->onRpc("hello", [this](const RpcCall& c) {
      calls.push_back(std::to_string(c.sender) + " " + c.senderNickname + " " + c.text(0));
    });
  }
  void serialize(StreamRecord& s, const StreamInfo&) override {
    if (s.isWriting()) {
      if (lie == 1) s.writeFloat(static_cast<float>(number));
      else s.writeInt(number);
      s.writeText(text);
      if (lie != 2) s.writeFloat(speed);
      s.writeBool(lit);
      s.writeVec(spot);
      if (lie == 3) s.writeInt(7);
      return;
    }
    number = s.readInt();
    text = s.readText();
    speed = s.readFloat();
    lit = s.readBool();
    spot = s.readVec();
    ++reads;
  }
};

const TypeInfo& Badge::staticType() {
  static const TypeInfo info = TypeBuilder<Badge>("Badge").build();
  return info;
}

// One device of the game: its engine with a lobby and a race scene, the "bike" template, and the room
// session in its services.
struct Device {
  Engine engine;
  RoomNetwork network;

  Device(std::uint16_t port, const std::string& nickname) : network(engine, RoomClientSettings{"127.0.0.1", port, "1", 5000}) {
    engine.services().provide(&network);
    engine.registerScene(2, "lobby", [](Scene&) {});
    engine.registerScene(3, "online", [](Scene&) {});
    engine.registerTemplate("bike", [](Scene& s, GameObject* parent) -> GameObject& {
      GameObject& o = s.createObject("bike", parent);
      o.addComponent<Rigidbody2D>().setGravityScale(0);
      o.addComponent<Badge>();
      o.addComponent<TransformView>();
      return o;
    });
    engine.loadSceneNow(2);
    network.client().connect(nickname);
  }
  RoomClient& client() { return network.client(); }
  std::string sceneName() { return engine.scene() ? engine.scene()->name() : ""; }
  static Badge& badge(NetworkedView* v) { return *v->gameObject().getComponent<Badge>(); }
};

class RoomNetworkTest : public ::testing::Test {
 protected:
  std::unique_ptr<mopo::rooms::RoomService> service;
  std::vector<std::unique_ptr<Device>> devices;
  std::vector<std::string> warnings;

  void SetUp() override {
    mopo::rooms::RoomServiceSettings s;
    s.log = [](std::string_view) {};
    s.lobbyUpdateMs = 0;
    s.peerTimeoutMs = 800;  // a device that stops running frames this long counts as dropped
    service = std::make_unique<mopo::rooms::RoomService>(s);
    ASSERT_TRUE(service->start()) << service->error();
    log::setSink([this](log::Level level, std::string_view line) {
      if (level == log::Level::Warning) warnings.emplace_back(line);
    });
  }
  void TearDown() override {
    devices.clear();
    log::setSink({});
  }

  Device& device(const std::string& nickname) {
    devices.push_back(std::make_unique<Device>(service->port(), nickname));
    return *devices.back();
  }

  // Runs frames on every device (or only those given), each as long as the real time it took, until
  // done() or the limit.
  bool runUntil(const std::function<bool()>& done, double seconds = 5, std::vector<Device*> only = {}) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    auto last = Clock::now();
    while (!done()) {
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const auto now = Clock::now();
      const float dt = std::chrono::duration<float>(now - last).count();
      last = now;
      for (auto& d : devices)
        if (only.empty() || std::find(only.begin(), only.end(), d.get()) != only.end()) d->engine.frame(dt);
    }
    return true;
  }
  void runFor(double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    runUntil([&] { return Clock::now() > end; }, seconds + 1);
  }

  // A creates "x2t-Fast", the others join; with `race` the master loads "online" for all.
  void meet(const std::vector<Device*>& who, bool race) {
    ASSERT_TRUE(runUntil([&] {
      return std::all_of(who.begin(), who.end(), [](Device* d) { return d->client().connected(); });
    }));
    who[0]->client().createRoom({"x2t-Fast", 16, 10000, true, true});
    ASSERT_TRUE(runUntil([&] { return who[0]->client().room() != nullptr; }));
    for (std::size_t i = 1; i < who.size(); ++i) {
      who[i]->client().joinRoom("x2t-Fast");
      ASSERT_TRUE(runUntil([&] { return who[i]->client().room() != nullptr && !who[i]->network.busy(); }));
    }
    ASSERT_TRUE(runUntil([&] { return who[0]->network.players().size() == who.size(); }));
    if (!race) return;
    for (Device* d : who) d->network.setAutomaticallySyncScene(true);
    who[0]->client().loadScene("online");
    ASSERT_TRUE(runUntil([&] {
      return std::all_of(who.begin(), who.end(), [](Device* d) { return d->sceneName() == "online"; });
    }));
  }

  // A's bike, confirmed by the service, and B's copy of it.
  std::pair<NetworkedView*, NetworkedView*> bikeOf(Device& a, Device& b, Vec3 at = {3, 4, 0}, float degrees = 30) {
    GameObject* bike = a.network.instantiate("bike", at, {0, 0, degrees});
    if (!bike) return {};
    auto* mine = bike->getComponent<NetworkedView>();
    const bool built = runUntil([&] { return mine->objectId() != 0 && b.network.view(mine->objectId()); });
    return {mine, built ? b.network.view(mine->objectId()) : nullptr};
  }

  int badRecordWarnings() const {
    return static_cast<int>(std::count_if(warnings.begin(), warnings.end(), [](const std::string& w) {
      return w.find("does not match") != std::string::npos;
    }));
  }
};

TEST_F(RoomNetworkTest, AnObjectAppearsOnTheOtherDeviceAndItsCopyFollowsSmoothly) {
  Device& a = device("A");
  Device& b = device("B");
  meet({&a, &b}, true);
  auto [mine, copy] = bikeOf(a, b);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(mine->isMine());
  EXPECT_FALSE(copy->isMine());
  EXPECT_EQ(copy->ownerActor(), a.client().actor());
  EXPECT_EQ(copy->ownerNickname(), "A");
  EXPECT_EQ(mine->ownerNickname(), "A");
  EXPECT_EQ(copy->templateName(), "bike");
  EXPECT_EQ(copy->objectId(), mine->objectId());
  EXPECT_NEAR(copy->gameObject().position().x, 3, 1e-4);
  EXPECT_NEAR(copy->gameObject().position().y, 4, 1e-4);
  EXPECT_NEAR(copy->gameObject().rotationZ(), 30, 1e-3);
  runFor(0.1);
  EXPECT_EQ(copy->gameObject().getComponent<Rigidbody2D>()->bodyType(), BodyType2D::Kinematic);
  EXPECT_EQ(mine->gameObject().getComponent<Rigidbody2D>()->bodyType(), BodyType2D::Dynamic);

  // The owner's body rolls on at 2 m/s; the copy, fed ten records a second, moves at that speed too,
  // frame by frame, never back and never in 0.2 m jumps.
  constexpr float speed = 2;
  mine->gameObject().getComponent<Rigidbody2D>()->setVelocity({speed, 0});
  const GameObject& shown = copy->gameObject();
  float lastX = shown.position().x;
  float worstStep = 0;
  bool wentBack = false;
  auto last = Clock::now();
  const auto end = last + std::chrono::milliseconds(1500);
  runUntil([&] {
    const auto now = Clock::now();
    const float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    const float x = shown.position().x;
    if (lastX > 3.05f) {
      worstStep = std::max(worstStep, (x - lastX) - 2 * speed * dt);
      wentBack = wentBack || x < lastX - 1e-3f;
    }
    lastX = x;
    return now > end;
  });
  EXPECT_FALSE(wentBack);
  EXPECT_LT(worstStep, 0.05f);
  const float ownerX = mine->gameObject().position().x;
  EXPECT_GT(ownerX, 5.f);
  EXPECT_NEAR(shown.position().x, ownerX, 0.6f);
  EXPECT_NEAR(shown.position().y, 4, 0.05f);
  EXPECT_NEAR(shown.rotationZ(), 30, 0.5f);
}

TEST_F(RoomNetworkTest, TypedRecordsReadBackAndRecordsOfAnotherShapeAreDropped) {
  Device& a = device("A");
  Device& b = device("B");
  meet({&a, &b}, true);
  auto [mine, copy] = bikeOf(a, b);
  ASSERT_TRUE(copy);
  Badge& sent = Device::badge(mine);
  Badge& got = Device::badge(copy);
  sent.number = 5;
  sent.text = "hyvä ajo";
  sent.speed = 1.5f;
  sent.lit = true;
  sent.spot = {2, -3};
  ASSERT_TRUE(runUntil([&] { return got.number == 5; }));
  EXPECT_EQ(got.text, "hyvä ajo");
  EXPECT_EQ(got.speed, 1.5f);
  EXPECT_TRUE(got.lit);
  EXPECT_EQ(got.spot.x, 2);
  EXPECT_EQ(got.spot.y, -3);
  EXPECT_EQ(badRecordWarnings(), 0);

  struct Case {
    int lie;
    const char* what;
  };
  for (const Case c : {Case{1, "a float for the number"}, Case{2, "a value short"}, Case{3, "a value too many"}}) {
    SCOPED_TRACE(c.what);
    const int reads = got.reads;
    const int before = got.number;
    sent.lie = c.lie;
    sent.number = 100 + c.lie;
    runFor(0.5);  // about five records
    EXPECT_EQ(got.reads, reads);
    EXPECT_EQ(got.number, before);
    sent.lie = 0;
    ASSERT_TRUE(runUntil([&] { return got.number == 100 + c.lie; }));
  }
  // One warning for the view, however many records were dropped.
  EXPECT_EQ(badRecordWarnings(), 1);
}

TEST_F(RoomNetworkTest, RemoteCallsRunOnEveryDeviceWithTheServiceStampedSender) {
  Device& a = device("A");
  Device& b = device("B");
  meet({&a, &b}, true);

  // Called before the service has confirmed the object, and before its components have registered
  // their handlers: here with the first frame, there once the object is known, once on each.
  GameObject* bike = a.network.instantiate("bike", {0, 0, 0});
  ASSERT_TRUE(bike);
  NetworkedView* mine = bike->getComponent<NetworkedView>();
  ASSERT_EQ(mine->objectId(), 0u);
  mine->rpc("hello", {std::string("early")});
  const std::string aActor = std::to_string(a.client().actor());
  const std::string bActor = std::to_string(b.client().actor());
  a.engine.frame(0.f);
  EXPECT_EQ(Device::badge(mine).calls, std::vector<std::string>{aActor + " A early"});
  ASSERT_TRUE(runUntil([&] {
    NetworkedView* copy = mine->objectId() ? b.network.view(mine->objectId()) : nullptr;
    return copy && copy->started() && !Device::badge(copy).calls.empty();
  }));
  NetworkedView* copy = b.network.view(mine->objectId());
  EXPECT_EQ(Device::badge(copy).calls, std::vector<std::string>{aActor + " A early"});

  // From the copy: B's own call runs at once, and A hears B as the sender.
  copy->rpc("hello", {std::string("moi")});
  EXPECT_EQ(Device::badge(copy).calls.back(), bActor + " B moi");
  ASSERT_TRUE(runUntil([&] { return Device::badge(mine).calls.size() == 2; }));
  EXPECT_EQ(Device::badge(mine).calls.back(), bActor + " B moi");
  runFor(0.2);
  EXPECT_EQ(Device::badge(mine).calls.size(), 2u);
  EXPECT_EQ(Device::badge(copy).calls.size(), 2u);
}

TEST_F(RoomNetworkTest, CopiesGoWhenTheOwnerDestroysItsObjectLeavesItsSceneOrLeavesTheRoom) {
  Device& a = device("A");
  Device& b = device("B");
  meet({&a, &b}, true);
  struct Case {
    const char* what;
    std::function<void(NetworkedView&)> end;
  };
  const std::vector<Case> cases = {
      {"destroyed", [](NetworkedView& mine) { mine.gameObject().destroy(); }},
      {"its scene unloaded", [&](NetworkedView&) { a.engine.loadScene("lobby"); }},
      {"owner left the room", [&](NetworkedView&) { a.client().leaveRoom(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (a.sceneName() != "online") {
      a.engine.loadScene("online");
      ASSERT_TRUE(runUntil([&] { return a.sceneName() == "online"; }));
    }
    auto [mine, copy] = bikeOf(a, b);
    ASSERT_TRUE(copy);
    const std::uint32_t id = copy->objectId();
    Ref<GameObject> shown(&copy->gameObject());
    c.end(*mine);
    ASSERT_TRUE(runUntil([&] { return !shown && !b.network.view(id); }));
    EXPECT_FALSE(b.client().room()->objects.count(id));
  }
  EXPECT_EQ(b.sceneName(), "online");
}

TEST_F(RoomNetworkTest, ScenesFollowTheMasterAndObjectsWaitForTheirScene) {
  Device& a = device("A");
  Device& b = device("B");
  Device& c = device("C");
  meet({&a, &b, &c}, false);
  a.network.setAutomaticallySyncScene(true);
  b.network.setAutomaticallySyncScene(true);
  a.client().loadScene("online");
  ASSERT_TRUE(runUntil([&] { return a.sceneName() == "online" && b.sceneName() == "online"; }));
  runFor(0.2);
  EXPECT_EQ(c.sceneName(), "lobby");  // C does not follow

  auto [mine, copy] = bikeOf(a, b);
  ASSERT_TRUE(copy);
  const std::uint32_t id = mine->objectId();
  // Never built in a lobby: C builds it once it loads the race scene itself, a late joiner once the
  // room's scene has loaded.
  Device& d = device("D");
  d.network.setAutomaticallySyncScene(true);
  ASSERT_TRUE(runUntil([&] { return d.client().connected(); }));
  d.client().joinRoom("x2t-Fast");
  auto noBikeInALobby = [&] {
    for (auto& dev : devices)
      if (dev->sceneName() == "lobby" && dev->engine.scene()->find(Name("bike"))) return false;
    return true;
  };
  ASSERT_TRUE(runUntil([&] { return !noBikeInALobby() || (d.sceneName() == "online" && d.network.view(id)); }));
  EXPECT_TRUE(noBikeInALobby());
  EXPECT_FALSE(c.network.view(id));
  c.engine.loadScene("online");
  ASSERT_TRUE(runUntil([&] { return c.network.view(id) != nullptr; }));
  for (Device* dev : {&c, &d}) {
    NetworkedView* v = dev->network.view(id);
    EXPECT_EQ(&v->gameObject().scene(), dev->engine.scene());
    EXPECT_EQ(v->ownerNickname(), "A");
    EXPECT_NEAR(v->gameObject().position().x, 3, 0.5f);
  }
}

// Records go out at their rate in real time, as the service counts them: a headless run racing through
// ten seconds of frames is never refused for sending too fast.
TEST_F(RoomNetworkTest, AHeadlessRunRacingThroughFramesStaysWithinTheStreamRate) {
  Device& a = device("A");
  Device& b = device("B");
  meet({&a, &b}, true);
  auto [mine, copy] = bikeOf(a, b);
  ASSERT_TRUE(copy);
  Device::badge(mine).number = 9;
  for (int i = 0; i < 600; ++i) {
    a.engine.frame(1.f / 60);
    b.engine.frame(1.f / 60);
  }
  ASSERT_TRUE(runUntil([&] { return Device::badge(copy).number == 9; }));
  runFor(0.2);
  EXPECT_EQ(a.network.lastRefusal(), "");
}

// A device sent to the background drops out; coming back within the keep time it has its own object
// again, still its own and streaming, and builds what was created meanwhile, nothing twice.
TEST_F(RoomNetworkTest, ADroppedDeviceRejoinsWithItsObjectAndCatchesUp) {
  Device& a = device("A");
  Device& b = device("B");
  meet({&a, &b}, true);
  auto [mine, copy] = bikeOf(a, b);
  ASSERT_TRUE(copy);
  const std::uint32_t actor = a.client().actor();
  const std::uint32_t id = mine->objectId();
  auto [spare, spareCopy] = bikeOf(a, b, {8, 0, 0});
  ASSERT_TRUE(spareCopy);
  Ref<GameObject> spareShown(&spareCopy->gameObject());

  ASSERT_TRUE(runUntil([&] { return !b.client().room()->player(actor)->active; }, 5, {&b}));
  GameObject* other = b.network.instantiate("bike", {-5, 0, 0});
  ASSERT_TRUE(other);
  NetworkedView* theirs = other->getComponent<NetworkedView>();
  ASSERT_TRUE(runUntil([&] { return theirs->objectId() != 0; }, 5, {&b}));

  // Destroyed while away: it leaves the room once A is back.
  spare->gameObject().destroy();
  a.engine.frame(0.f);
  a.client().rejoin();
  ASSERT_TRUE(runUntil([&] { return a.client().room() && a.network.view(theirs->objectId()) && !spareShown; }));
  EXPECT_EQ(a.client().actor(), actor);
  EXPECT_EQ(a.network.view(id), mine);
  EXPECT_TRUE(mine->isMine());
  const auto& roots = a.engine.scene()->roots();
  EXPECT_EQ(std::count_if(roots.begin(), roots.end(), [](const auto& o) { return o->name() == "bike"; }), 2);  // once each
  EXPECT_EQ(b.network.view(id), copy);

  mine->gameObject().getComponent<Rigidbody2D>()->setVelocity({3, 0});
  ASSERT_TRUE(runUntil([&] { return copy->gameObject().position().x > 4; }));
}

// A component that listens and goes with its scene (no onDestroy then) is dropped, never called.
class SceneEar : public Component, public RoomListener {
  MOPO_COMPONENT(SceneEar)

 public:
  void start() override { engine().services().get<RoomNetwork>()->addListener(this); }
  void onRoomList(const RoomList&) override { ADD_FAILURE() << "a listener of an unloaded scene heard"; }
};

const TypeInfo& SceneEar::staticType() {
  static const TypeInfo info = TypeBuilder<SceneEar>("SceneEar").build();
  return info;
}

// Listeners may come and go while an event is being told: one removed during it hears nothing more.
TEST_F(RoomNetworkTest, ListenersCanBeAddedAndRemovedWhileAnEventIsTold) {
  struct Ear : RoomListener {
    std::function<void()> onConnect;
    int connects = 0;
    int lists = 0;
    void onConnected() override {
      ++connects;
      if (onConnect) onConnect();
    }
    void onRoomList(const RoomList&) override { ++lists; }
  };
  Device& a = device("A");
  Ear first, second, late;
  first.onConnect = [&] {
    a.network.removeListener(&first);
    a.network.removeListener(&second);
    a.network.addListener(&late);
  };
  a.network.addListener(&first);
  a.network.addListener(&second);
  ASSERT_TRUE(runUntil([&] { return a.client().connected(); }));
  a.client().joinLobby();
  ASSERT_TRUE(runUntil([&] { return !a.network.busy(); }));
  EXPECT_EQ(first.connects, 1);
  EXPECT_EQ(second.connects, 0);
  EXPECT_EQ(late.connects, 0);
  EXPECT_EQ(first.lists + second.lists, 0);
  EXPECT_EQ(late.lists, 1);

  a.engine.scene()->createObject("ear").addComponent<SceneEar>();
  a.engine.frame(0.f);
  EXPECT_EQ(a.network.listenerCount(), 2u);
  a.engine.loadScene("online");
  a.engine.frame(0.f);
  EXPECT_EQ(a.network.listenerCount(), 1u);
  a.client().joinLobby();
  ASSERT_TRUE(runUntil([&] { return late.lists == 2; }));
}

}  // namespace
}  // namespace mopo::net::rooms

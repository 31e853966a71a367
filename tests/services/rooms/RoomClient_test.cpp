/*
 * Runs real room clients against a real room service started in the same process, reached over
 * 127.0.0.1. The fixture starts a fresh service on its own port for each test, and the tests wrap
 * clients in a small struct that pairs a client with a listener. Client calls only set things
 * going; what follows from them is heard while the client is pumped, so a test acts, pumps the
 * players it names until an expected line has been written down, and then looks at the client's
 * copy of the room. Leaving a player out of the pumping is how a test makes it go silent.
 */
#include "engine/net/rooms/RoomClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/net/rooms/Values.h"
#include "services/rooms/RoomService.h"

namespace mopo::net::rooms {
namespace {

using Clock = std::chrono::steady_clock;

// Writes down what a client hears, one short line per event.
struct Recorder : RoomListener {
  std::vector<std::string> lines;
  std::vector<std::uint8_t> lastRecord;
  // Overwritten by each created object, so a test reads it right after waiting for the "object"
  // line it wants.
  std::uint32_t lastObject = 0;

  // Matches whole lines over the entire history, which is never cleared. A line heard earlier
  // satisfies a later wait at once, so wait only for lines that have not occurred yet.
  bool heard(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

  void onConnected() override { lines.push_back("connected"); }
  void onDisconnected(Reason r, const std::string&) override { lines.push_back("disconnected " + std::to_string(int(r))); }
  // Type and reason are written as their numeric values, and the message text is left out;
  // expected lines must be built from the same enumerators.
  void onRefused(MessageType t, Reason r, const std::string&) override {
    lines.push_back("refused " + std::to_string(int(t)) + " " + std::to_string(int(r)));
  }
  void onRoomList(const RoomList& l) override {
    // No rooms gives just "list"; one room with 1 of 16 players gives "list x2t-Fast 1/16".
    // Further rooms lengthen the same line, so an exact match on one room also says it is the only
    // one.
    std::string line = "list";
    for (const auto& r : l.rooms) line += " " + r.name + " " + std::to_string(r.players) + "/" + std::to_string(r.maxPlayers);
    lines.push_back(line);
  }
  void onJoinedRoom(bool rejoined) override { lines.push_back(rejoined ? "rejoined" : "joined"); }
  void onLeftRoom() override { lines.push_back("left"); }
  void onPlayerEntered(const RoomPlayer& p) override { lines.push_back("entered " + std::to_string(p.actor) + " " + p.nickname); }
  void onPlayerLeft(std::uint32_t a) override { lines.push_back("player left " + std::to_string(a)); }
  void onPlayerActivity(std::uint32_t a, bool on) override { lines.push_back("active " + std::to_string(a) + " " + (on ? "1" : "0")); }
  void onMasterChanged(std::uint32_t a) override { lines.push_back("master " + std::to_string(a)); }
  void onPropertiesChanged(std::uint32_t a, const Properties&) override { lines.push_back("properties " + std::to_string(a)); }
  void onScoreChanged(std::uint32_t a, std::int32_t s) override { lines.push_back("score " + std::to_string(a) + " " + std::to_string(s)); }
  void onSceneLoad(const std::string& n) override { lines.push_back("scene " + n); }
  void onObjectCreated(const ObjectInfo& o, std::uint32_t ref) override {
    lastObject = o.id;
    lines.push_back("object " + o.templateName + " owner " + std::to_string(o.owner) + " ref " + std::to_string(ref));
  }
  void onObjectRemoved(std::uint32_t id) override { lines.push_back("removed " + std::to_string(id)); }
  void onStream(std::uint32_t, std::uint32_t owner, std::span<const std::uint8_t> record) override {
    // The span does not own its bytes, so they are copied to be compared after the callback has
    // returned.
    lastRecord.assign(record.begin(), record.end());
    lines.push_back("stream from " + std::to_string(owner));
  }
  void onRemoteCall(std::uint32_t, std::uint32_t sender, const std::string& method, const std::vector<Value>& args) override {
    // Only a first argument that is a string is added to the line; with no arguments or another
    // type the line ends at the sender.
    const auto* text = args.empty() ? nullptr : std::get_if<std::string>(&args[0]);
    lines.push_back("call " + method + " from " + std::to_string(sender) + (text ? " " + *text : ""));
  }
};

struct Player {
  RoomClient client;
  Recorder heard;
  explicit Player(std::uint16_t port, std::uint32_t timeoutMs = 5000)
      : client(RoomClientSettings{"127.0.0.1", port, "1.0", timeoutMs}) {
    // The client is handed the address of a member, so a Player must stay where it was built. That
    // is why player() returns it by unique_ptr rather than by value.
    client.setListener(&heard);
  }
};

class RoomClientTest : public ::testing::Test {
 protected:
  std::unique_ptr<mopo::rooms::RoomService> service;

  void SetUp() override {
    mopo::rooms::RoomServiceSettings s;
    s.log = [](std::string_view) {};
    s.peerTimeoutMs = 800;  // a game that stops pumping this long counts as dropped
    s.lobbyUpdateMs = 0;
    service = std::make_unique<mopo::rooms::RoomService>(s);
    // A fatal failure here makes GoogleTest skip the test body, so no test asks for the port of a
    // service that did not start.
    ASSERT_TRUE(service->start()) << service->error();
  }

  // Returns with the connection only begun. The caller has to pump until connected() before using
  // the lobby or rooms.
  std::unique_ptr<Player> player(const std::string& nickname) {
    auto p = std::make_unique<Player>(service->port());
    p->client.connect(nickname);
    return p;
  }

  // Pumps the given players (a game's frames) until done() or 5 s have passed.
  static bool pumpUntil(std::vector<Player*> players, const std::function<bool()>& done) {
    const auto end = Clock::now() + std::chrono::seconds(5);
    // The condition is checked before the first pump, so one that already holds returns without
    // running a frame.
    while (!done() && Clock::now() < end) {
      for (Player* p : players) p->client.pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more because the last pump may have fulfilled the condition just as the time ran
    // out.
    return done();
  }
  static bool hears(std::vector<Player*> players, Player& who, const std::string& line) {
    return pumpUntil(std::move(players), [&] { return who.heard.heard(line); });
  }
};

TEST_F(RoomClientTest, TwoPlayersMeetInARoomAndShareTheRace) {
  auto a = player("A");
  auto b = player("B");
  const std::vector<Player*> both = {a.get(), b.get()};
  ASSERT_TRUE(pumpUntil(both, [&] { return a->client.connected() && b->client.connected(); }));

  b->client.joinLobby();
  // B has to see the empty list before A creates the room; the longer line awaited below then
  // shows that the change was sent to a client already in the lobby.
  ASSERT_TRUE(hears(both, *b, "list"));
  a->client.createRoom({"x2t-Fast", 16, 10000, true, true});
  ASSERT_TRUE(hears(both, *a, "joined"));
  EXPECT_TRUE(a->client.isMaster());
  ASSERT_TRUE(hears(both, *b, "list x2t-Fast 1/16"));

  b->client.joinRoom("x2t-Fast");
  ASSERT_TRUE(hears(both, *b, "joined"));
  ASSERT_TRUE(hears(both, *a, "entered 2 B"));
  EXPECT_FALSE(b->client.isMaster());
  EXPECT_EQ(b->client.actor(), 2u);
  EXPECT_EQ(b->client.nicknameOf(1), "A");

  // Properties and scores land in every copy of the room.
  b->client.setProperties({{"IsPlayerReady", Value{true}}});
  ASSERT_TRUE(hears(both, *a, "properties 2"));
  const Value* ready = a->client.room()->player(2)->property("IsPlayerReady");
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(*ready, Value{true});
  a->client.setScore(640);
  ASSERT_TRUE(hears(both, *b, "score 1 640"));
  EXPECT_EQ(b->client.room()->player(1)->score, 640);

  // The master's scene: here at once, there when it arrives.
  a->client.loadScene("online");
  EXPECT_TRUE(a->heard.heard("scene online"));
  ASSERT_TRUE(hears(both, *b, "scene online"));
  b->client.loadScene("lobby");  // not the master: nothing happens
  EXPECT_FALSE(b->heard.heard("scene lobby"));
  // A later joiner loads the room's scene at once.
  auto c = player("C");
  ASSERT_TRUE(pumpUntil({c.get()}, [&] { return c->client.connected(); }));
  c->client.joinRoom("x2t-Fast");
  ASSERT_TRUE(hears({a.get(), b.get(), c.get()}, *c, "scene online"));
  EXPECT_EQ(c->client.room()->players.size(), 3u);
  c->client.leaveRoom();
  // Waiting for C to be gone brings the room back to two players, which the count of one at the
  // end depends on.
  ASSERT_TRUE(hears({a.get(), b.get(), c.get()}, *a, "player left 3"));

  // A networked bike: owned by its creator, streamed to the other.
  const std::uint32_t ref = a->client.createObject("mopo3", {6, 0, 0});
  // The creator gets back the number createObject() returned, which ties the confirmed object to
  // its request; the other player gets 0.
  ASSERT_TRUE(hears(both, *a, "object mopo3 owner 1 ref " + std::to_string(ref)));
  ASSERT_TRUE(hears(both, *b, "object mopo3 owner 1 ref 0"));
  // Taken from A's recorder but used with both clients, since the object id is the same in each
  // copy of the room.
  const std::uint32_t bike = a->heard.lastObject;
  EXPECT_TRUE(a->client.isMine(bike));
  EXPECT_FALSE(b->client.isMine(bike));
  EXPECT_EQ(b->client.ownerOf(bike), 1u);
  StreamRecordWriter w;
  w.writeInt(3), w.writeText("hi"), w.writeFloat(1.5f);
  a->client.sendStream(bike, w.bytes());
  ASSERT_TRUE(hears(both, *b, "stream from 1"));
  EXPECT_EQ(b->heard.lastRecord, w.bytes());

  // A call on another's bike runs here at once and reaches the owner stamped with the sender.
  b->client.call(bike, "kerrotulos", {Value{std::string("B")}});
  EXPECT_TRUE(b->heard.heard("call kerrotulos from 2 B"));
  ASSERT_TRUE(hears(both, *a, "call kerrotulos from 2 B"));

  // The master leaves: the bike goes and the other becomes master.
  a->client.leaveRoom();
  ASSERT_TRUE(hears(both, *a, "left"));
  ASSERT_TRUE(hears(both, *b, "master 2"));
  // There is no wait for this line, so the removal must have reached B no later than the change of
  // master.
  EXPECT_TRUE(b->heard.heard("removed " + std::to_string(bike)));
  EXPECT_TRUE(b->client.isMaster());
  EXPECT_EQ(b->client.room()->players.size(), 1u);
}

TEST_F(RoomClientTest, ADroppedPlayerRejoinsAsTheSameActorWithItsBike) {
  auto a = player("A");
  auto b = player("B");
  const std::vector<Player*> both = {a.get(), b.get()};
  ASSERT_TRUE(pumpUntil(both, [&] { return a->client.connected() && b->client.connected(); }));
  a->client.createRoom({"x1t-Hill", 16, 10000, true, true});
  ASSERT_TRUE(hears(both, *a, "joined"));
  a->client.createObject("mopo1", {});
  ASSERT_TRUE(hears(both, *a, "object mopo1 owner 1 ref 1"));
  const std::uint32_t bike = a->heard.lastObject;
  b->client.joinRoom("x1t-Hill");
  ASSERT_TRUE(hears(both, *b, "joined"));

  // The game goes to the background: A stops pumping and the service counts it as dropped.
  ASSERT_TRUE(hears({b.get()}, *b, "active 1 0"));
  // The master role passes on while A is still a member of the room, merely inactive.
  ASSERT_TRUE(hears({b.get()}, *b, "master 2"));

  // The same client object is used, with no new connect() before it.
  a->client.rejoin();
  ASSERT_TRUE(hears(both, *a, "rejoined"));
  EXPECT_EQ(a->client.actor(), 1u);
  EXPECT_TRUE(a->client.isMine(bike));
  // Actor number and ownership survive the drop, but the master role stays with B.
  EXPECT_FALSE(a->client.isMaster());
  ASSERT_TRUE(hears(both, *b, "active 1 1"));
  // An empty record is enough because only its arrival is checked. The temporary writer lives
  // until the call has returned, so its bytes stay valid for it.
  a->client.sendStream(bike, StreamRecordWriter{}.bytes());
  EXPECT_TRUE(hears(both, *b, "stream from 1"));
}

TEST_F(RoomClientTest, DisconnectingInARoomLeavesItAtOnce) {
  auto a = player("A");
  auto b = player("B");
  const std::vector<Player*> both = {a.get(), b.get()};
  ASSERT_TRUE(pumpUntil(both, [&] { return a->client.connected() && b->client.connected(); }));
  a->client.createRoom({"x0t-Flat", 16, 10000, true, true});
  ASSERT_TRUE(hears(both, *a, "joined"));
  b->client.joinRoom("x0t-Flat");
  ASSERT_TRUE(hears(both, *b, "joined"));

  a->client.disconnect();
  ASSERT_TRUE(hears(both, *a, "disconnected 0"));
  EXPECT_TRUE(a->heard.heard("left"));
  // A deliberate disconnect gives up the place in the room, unlike the silent drop in the test
  // before.
  EXPECT_FALSE(a->client.canRejoin());
  ASSERT_TRUE(hears(both, *b, "player left 1"));
  EXPECT_FALSE(b->heard.heard("active 1 0")) << "a leave, not a drop";
}

TEST_F(RoomClientTest, RefusalsReachTheListener) {
  auto a = player(std::string(33, 'n'));
  ASSERT_TRUE(hears({a.get()}, *a, "refused " + std::to_string(int(MessageType::Hello)) + " " +
                                       std::to_string(int(Reason::BadNickname))));
  EXPECT_FALSE(a->client.connected());

  auto b = player("B");
  ASSERT_TRUE(pumpUntil({b.get()}, [&] { return b->client.connected(); }));
  // The service is new for this test and nobody has created a room, so there is none to pick.
  b->client.joinRandomRoom();
  EXPECT_TRUE(hears({b.get()}, *b, "refused " + std::to_string(int(MessageType::JoinRandomRoom)) + " " +
                                       std::to_string(int(Reason::NoRandomRoom))));
}

TEST_F(RoomClientTest, NoServiceAtTheAddressEndsInADisconnect) {
  // A port that was just free: the service stops and nothing listens there any more.
  const std::uint16_t port = service->port();
  // The port has to be read before this, as the service object is gone afterwards.
  service.reset();
  // The 500 ms timeout lets the attempt give up well within the 5 s that pumpUntil() allows; the
  // default 5000 ms would run into that limit.
  Player p(port, 500);
  p.client.connect("A");
  EXPECT_TRUE(p.client.connecting());
  ASSERT_TRUE(hears({&p}, p, "disconnected 0"));
  EXPECT_FALSE(p.client.connected());
  EXPECT_FALSE(p.client.connecting());
}

TEST_F(RoomClientTest, TheEnginePumpsTheClientEachFrame) {
  Engine engine;
  Recorder heard;
  // Built with the engine, this client is never pumped by the test itself, so connecting proves
  // that engine.frame() does it. It is declared after the engine and the recorder and so is
  // destroyed before both.
  auto client = std::make_unique<RoomClient>(engine, RoomClientSettings{"127.0.0.1", service->port(), "1.0", 5000});
  client->setListener(&heard);
  client->connect("E");
  const auto end = Clock::now() + std::chrono::seconds(3);
  while (!client->connected() && Clock::now() < end) {
    engine.frame(1.f / 60.f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(client->connected());
  EXPECT_TRUE(heard.heard("connected"));
  // A client gone before the engine leaves nothing behind in the frame.
  client.reset();
  // Were the client still registered with the engine, this frame would call into a destroyed
  // object.
  engine.frame(1.f / 60.f);
}

}  // namespace
}  // namespace mopo::net::rooms

/*
 * Runs a real RoomService and drives it over its port with RoomTestClient connections, checking
 * both what the acting client gets back and what the others in the room or lobby see. The fixture
 * owns the service and the clock it reads, so keep times and rate allowances change only when a
 * test calls advance(), while dropped connections are noticed in real time. Most tests follow one
 * path: connect, greet, create or join a room, send a message, then wait for the reply or relay.
 * Such a wait also puts steps in order, because requests on separate connections have no order
 * between them. A request that breaks a rule is refused and leaves the connection open, while
 * bytes or messages the protocol does not allow end it.
 */
#include "services/rooms/RoomService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "engine/net/rooms/Values.h"
#include "services/rooms/RoomTestClient.h"

namespace mopo::rooms {
namespace {

using namespace mopo::net::rooms;
using test::RoomTestClient;
using Client = std::unique_ptr<RoomTestClient>;

// A bike's record as the race streams it: bike, four stages, chat line, crown, room record, pitch.
Bytes bikeRecord(const std::string& chat = "hi") {
  // Values land in the record in call order, and the comma operator runs these calls left to
  // right. Swapping two of them changes the record's layout, not just its content.
  StreamRecordWriter w;
  w.writeInt(5), w.writeInt(4), w.writeInt(1), w.writeInt(3), w.writeInt(2);
  w.writeText(chat), w.writeInt(0), w.writeFloat(12.5f), w.writeFloat(1.1f);
  return w.bytes();
}

// Builds a record whose size depends only on count. An int takes five bytes, a tag and four of
// value, so 102 ints make 510 bytes and 103 make 515, the nearest sizes on either side of the 512
// byte cap.
Bytes intsRecord(int count) {
  StreamRecordWriter w;
  for (int i = 0; i < count; ++i) w.writeInt(i);
  return w.bytes();
}

// A silent connection counts as dropped this soon, and a test waits this long to see it.
constexpr std::uint32_t kPeerTimeoutMs = 800;
// Upper bound on the wait for a drop to show. It sits well above kPeerTimeoutMs so that a slow
// machine does not fail the test, and a drop seen sooner ends the wait sooner.
constexpr int kDropWaitMs = 5000;

// Starts a fresh service for each test. The service's clock callback captures this fixture and
// reads clock, so clock must stay declared before service: members are destroyed in reverse order,
// and the service has to go first. The clock is atomic because the service may read it on another
// thread while a test advances it.
class RoomServiceTest : public ::testing::Test {
 protected:
  // Service time stands still unless a test moves it, so keep times and rates are exact.
  std::atomic<std::uint64_t> clock{1'000'000};
  std::unique_ptr<RoomService> service;

  void SetUp() override { restart({}); }

  // Replaces the running service with one built from s. Clock, log, peer timeout and lobby
  // interval are overwritten here, so a caller can only vary other settings, such as
  // maxRoomsListed. The old service is destroyed before the new one starts, which ends its
  // connections, so clients must be made after this call. A failed ASSERT returns from this
  // function only, not from the test that called it.
  void restart(RoomServiceSettings s) {
    service.reset();
    s.clockMs = [this] { return clock.load(); };
    s.log = [](std::string_view) {};
    s.peerTimeoutMs = kPeerTimeoutMs;
    // Zero lets the lobby tests see listing changes although service time stands still.
    s.lobbyUpdateMs = 0;
    service = std::make_unique<RoomService>(std::move(s));
    ASSERT_TRUE(service->start()) << service->error();
  }

  Client connect() { return std::make_unique<RoomTestClient>(service->port()); }
  // Uses EXPECT because the ASSERT macros need a function returning void. A client whose hello
  // failed is therefore still returned, and the test goes on with it after the failure is
  // recorded.
  Client client(const std::string& nickname) {
    auto c = connect();
    EXPECT_TRUE(c->hello(nickname)) << nickname;
    return c;
  }
  Client inRoom(const std::string& nickname, const std::string& room) {
    auto c = client(nickname);
    EXPECT_TRUE(c->join(room)) << nickname << " joining " << room;
    return c;
  }
  // Moves service time only. It makes keep times run out and refills rate allowances at once, but
  // does not make a silent connection time out, which takes real time.
  void advance(std::uint64_t ms) { clock += ms; }
};

TEST_F(RoomServiceTest, RoomsAreCreatedJoinedAndListed) {
  auto lobby = client("Lobby");
  // The lobby client subscribes and sees the empty listing before any room exists, so the listings
  // that follow must come from later changes.
  lobby->send(JoinLobby{});
  ASSERT_TRUE(lobby->waitFor<RoomList>([](const RoomList& l) { return l.total == 0; }));

  auto a = client("A");
  auto aj = a->create("x2t-Fast", 4);
  ASSERT_TRUE(aj);
  EXPECT_EQ(aj->actor, 1u);
  EXPECT_EQ(aj->master, 1u);
  EXPECT_TRUE(lobby->waitFor<RoomList>([](const RoomList& l) {
    return l.rooms == std::vector<RoomInfo>{{"x2t-Fast", 1, 4}};
  }));

  auto b = client("B");
  auto bj = b->join("x2t-Fast");
  ASSERT_TRUE(bj);
  EXPECT_EQ(bj->actor, 2u);
  EXPECT_EQ(bj->master, 1u);
  ASSERT_EQ(bj->players.size(), 2u);
  EXPECT_EQ(bj->players[0].nickname, "A");
  // Each player gets a token of its own, since the token alone later decides which player a Rejoin
  // brings back.
  EXPECT_NE(bj->token, aj->token);
  auto entered = a->waitFor<PlayerEntered>();
  ASSERT_TRUE(entered);
  EXPECT_EQ(entered->player.actor, 2u);
  EXPECT_EQ(entered->player.nickname, "B");
  EXPECT_TRUE(lobby->waitFor<RoomList>([](const RoomList& l) { return l.rooms.size() == 1 && l.rooms[0].players == 2; }));

  // A closed room drops out of the listing.
  a->send(SetRoomSettings{false, true});
  EXPECT_TRUE(b->waitFor<RoomSettingsChanged>([](const RoomSettingsChanged& m) { return !m.open; }));
  EXPECT_TRUE(lobby->waitFor<RoomList>([](const RoomList& l) { return l.total == 0 && l.rooms.empty(); }));
}

TEST_F(RoomServiceTest, ListingUpdatesHoldAtMostTheCap) {
  RoomServiceSettings s;
  s.maxRoomsListed = 3;
  // Throws away the service that SetUp started, because the cap has to be in the settings when a
  // service is built.
  restart(s);
  std::vector<Client> creators;
  for (int i = 0; i < 5; ++i) {
    // Names built by appending: GCC 12 warns falsely about "text" + std::to_string(i) at -O2.
    std::string nickname = "C", room = "Room ";
    nickname += std::to_string(i);
    room += std::to_string(i);
    // Holding the clients in the vector keeps them connected, and so their rooms occupied, until
    // the listing has been checked. Waiting for each create to succeed fixes the creation order,
    // Room 0 to Room 4.
    creators.push_back(client(nickname));
    ASSERT_TRUE(creators.back()->create(room));
  }
  auto lobby = client("Lobby");
  lobby->send(JoinLobby{});
  auto list = lobby->waitFor<RoomList>();
  ASSERT_TRUE(list);
  // total counts the rooms that exist, not the ones sent: five rooms under a cap of three give
  // total 5 and the entries Room 0, Room 1 and Room 2.
  EXPECT_EQ(list->total, 5u);
  ASSERT_EQ(list->rooms.size(), 3u);
  EXPECT_EQ(list->rooms[0].name, "Room 0");
  EXPECT_EQ(list->rooms[2].name, "Room 2");
}

TEST_F(RoomServiceTest, JoinRandomTakesTheFirstOpenRoomWithAPlace) {
  auto lone = client("Lone");
  lone->send(JoinRandomRoom{});
  EXPECT_EQ(lone->refusal(MessageType::JoinRandomRoom), Reason::NoRandomRoom);

  // Two rooms that must be passed over come first: "pair" is full with 2 of 2 places taken, and
  // "closed" has places but is not open. Only "roomy" qualifies.
  auto a = client("A");
  ASSERT_TRUE(a->create("pair", 2));
  auto b = inRoom("B", "pair");
  auto c = client("C");
  ASSERT_TRUE(c->create("closed", 4));
  c->send(SetRoomSettings{false, true});
  // Waits until the room is known to be closed. Without this, the later request from another
  // connection could be handled first and land in "closed".
  ASSERT_TRUE(c->waitFor<RoomSettingsChanged>());
  auto d = client("D");
  ASSERT_TRUE(d->create("roomy", 4));

  lone->send(JoinRandomRoom{});
  auto joined = lone->waitFor<Joined>();
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->name, "roomy");
}

// Every cap and rule with its refusal. `who` is the client that asks: a fresh one, or one inside the
// room "home" that is neither its master nor the owner of its object.
TEST_F(RoomServiceTest, RequestsOutsideTheRulesAreRefusedWithTheirReason) {
  auto owner = client("Owner");
  ASSERT_TRUE(owner->create("home", 16));
  const std::uint32_t bike = owner->createObject("mopo0");
  ASSERT_NE(bike, 0u);
  auto closer = client("Closer");
  ASSERT_TRUE(closer->create("closed", 4));
  closer->send(SetRoomSettings{false, true});
  ASSERT_TRUE(closer->waitFor<RoomSettingsChanged>());
  auto p1 = client("P1");
  ASSERT_TRUE(p1->create("pair", 2));
  auto p2 = inRoom("P2", "pair");

  enum Who { Fresh, Greeted, Member };
  // Each text is one character past its limit: 32 for nicknames, 64 for room names, 120 for
  // property texts and call arguments.
  const std::string long33(33, 'n'), long65(65, 'r'), chat121(121, 'c');
  // In the rows for a member, actor 1 is Owner, who created "home" and is its master. Actor 0
  // stands for the asking member itself and is filled in by the loop. Object 999 is an id no
  // object has here.
  const struct {
    const char* what;
    Who who;
    Message request;
    Reason reason;
  } cases[] = {
      {"nickname of 33 characters", Fresh, Hello{"1.0", long33}, Reason::BadNickname},
      {"empty nickname", Fresh, Hello{"1.0", ""}, Reason::BadNickname},
      {"nickname with a tab", Fresh, Hello{"1.0", "a\tb"}, Reason::BadNickname},
      {"room name of 65 characters", Greeted, CreateRoom{long65, 4, 10000, true, true}, Reason::BadRoomName},
      {"empty room name", Greeted, CreateRoom{"", 4, 10000, true, true}, Reason::BadRoomName},
      {"room for 1", Greeted, CreateRoom{"r", 1, 10000, true, true}, Reason::BadMaxPlayers},
      {"room for 17", Greeted, CreateRoom{"r", 17, 10000, true, true}, Reason::BadMaxPlayers},
      {"keep time past the cap", Greeted, CreateRoom{"r", 4, 60001, true, true}, Reason::BadKeepTime},
      {"room name taken", Greeted, CreateRoom{"home", 4, 10000, true, true}, Reason::RoomNameTaken},
      {"no such room", Greeted, JoinRoom{"nope"}, Reason::NoSuchRoom},
      {"closed room", Greeted, JoinRoom{"closed"}, Reason::RoomClosed},
      {"full room", Greeted, JoinRoom{"pair"}, Reason::RoomFull},
      {"leave outside a room", Greeted, LeaveRoom{}, Reason::NotInRoom},
      {"unknown rejoin token", Greeted, Rejoin{}, Reason::RejoinExpired},
      {"create while in a room", Member, CreateRoom{"r2", 4, 10000, true, true}, Reason::AlreadyInRoom},
      {"scene by a non-master", Member, LoadScene{"online"}, Reason::NotMaster},
      {"room settings by a non-master", Member, SetRoomSettings{false, false}, Reason::NotMaster},
      {"countdown by a non-master", Member, StartCountdown{}, Reason::NotMaster},
      {"another player's properties", Member, SetProperties{1, {{"IsPlayerReady", Value{true}}}}, Reason::NotYourPlayer},
      {"another player's score", Member, SetScore{1, 1000}, Reason::NotYourPlayer},
      {"own property text of 121 characters", Member, SetProperties{0, {{"t", Value{chat121}}}}, Reason::BadProperty},
      {"nickname change to 33 characters", Member, SetNickname{long33}, Reason::BadNickname},
      {"removing another's object", Member, RemoveObject{bike}, Reason::NotOwner},
      {"removing no object", Member, RemoveObject{999}, Reason::NoSuchObject},
      {"streaming another's object", Member, StreamState{bike, bikeRecord()}, Reason::NotOwner},
      {"streaming no object", Member, StreamState{999, bikeRecord()}, Reason::NoSuchObject},
      {"call without a method", Member, RemoteCall{bike, 0, "", {}}, Reason::BadText},
      {"call argument of 121 characters", Member, RemoteCall{bike, 0, "kerrotulos", {Value{chat121}}}, Reason::BadText},
      {"call on no object", Member, RemoteCall{999, 0, "kerrotulos", {}}, Reason::NoSuchObject},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto me = c.who == Fresh ? connect() : client("Me");
    // A fresh client has not said hello, so that its Hello row is the first greeting the service
    // sees. The request is copied because the table is const and the actor number may have to be
    // replaced.
    Message request = c.request;
    if (c.who == Member) {
      auto joined = me->join("home");
      ASSERT_TRUE(joined);
      // A member's own actor number is only known once joined.
      if (auto* own = std::get_if<SetProperties>(&request); own && own->actor == 0) own->actor = joined->actor;
    }
    me->send(request);
    auto refused = me->refused(typeOf(c.request));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->reason, c.reason);
    EXPECT_FALSE(refused->text.empty());
    EXPECT_TRUE(me->connected()) << "a refusal leaves the connection open";
    me.reset();
    // The member leaves by dropping; the room keeps its place until the keep time has passed.
    advance(20000);
  }
}

// Checks the cap of eight objects per player, where the ninth is refused, and then the checks on a
// streamed record. A value cut off inside a record only refuses that record, with the same reason
// as an oversized one, whereas a cut-off message ends the connection.
TEST_F(RoomServiceTest, OwnObjectsAndRecordsAreCapped) {
  auto a = client("A");
  ASSERT_TRUE(a->create("home"));
  auto b = inRoom("B", "home");
  std::uint32_t first = 0;
  for (int i = 0; i < 8; ++i) {
    const std::uint32_t id = a->createObject("omalippu");
    ASSERT_NE(id, 0u) << "object " << i + 1;
    if (!first) first = id;
  }
  a->send(CreateObject{100, "omalippu", {}});
  EXPECT_EQ(a->refusal(MessageType::CreateObject), Reason::ObjectLimit);

  const struct {
    const char* what;
    Bytes record;
    Reason reason;  // None: relayed
  } records[] = {
      {"512 bytes or less", intsRecord(102), Reason::None},
      {"more than 512 bytes", intsRecord(103), Reason::StreamTooLarge},
      {"a chat line of 120 characters", bikeRecord(std::string(120, 'c')), Reason::None},
      {"a chat line of 121 characters", bikeRecord(std::string(121, 'c')), Reason::BadText},
      {"a chat line with a control character", bikeRecord("a\x01"), Reason::BadText},
      {"a cut-off value", Bytes{static_cast<std::uint8_t>(ValueTag::Int), 1, 2}, Reason::StreamTooLarge},
  };
  for (const auto& r : records) {
    SCOPED_TRACE(r.what);
    advance(1000);  // stream refusals are sent at most once a second
    a->send(StreamState{first, r.record});
    if (r.reason == Reason::None) {
      auto relayed = b->waitFor<StreamRelay>();
      ASSERT_TRUE(relayed);
      EXPECT_EQ(relayed->record, r.record);
    } else {
      // The refusal is awaited first, so the service has already dealt with the record when B's
      // short wait for a stray relay begins.
      EXPECT_EQ(a->refusal(MessageType::StreamState), r.reason);
      EXPECT_TRUE(b->collect<StreamRelay>(100).empty());
    }
  }
}

TEST_F(RoomServiceTest, TheServerHoldsAuthority) {
  auto a = client("A");
  ASSERT_TRUE(a->create("x1t-Hill"));
  const std::uint32_t bike = a->createObject("mopo3", {4, 0, 0});
  auto b = inRoom("B", "x1t-Hill");
  auto c = inRoom("C", "x1t-Hill");

  // The owner's stream reaches everyone else; anyone else's is dropped.
  a->send(StreamState{bike, bikeRecord("go")});
  for (auto* other : {b.get(), c.get()}) {
    auto relayed = other->waitFor<StreamRelay>();
    ASSERT_TRUE(relayed);
    EXPECT_EQ(relayed->id, bike);
    EXPECT_EQ(relayed->record, bikeRecord("go"));
  }
  b->send(StreamState{bike, bikeRecord("fake")});
  EXPECT_EQ(b->refusal(MessageType::StreamState), Reason::NotOwner);
  EXPECT_TRUE(a->collect<StreamRelay>(100).empty());
  // Needs no wait of its own: the 100 ms just spent on A gave a wrong relay to C the same time to
  // arrive.
  EXPECT_TRUE(c->collect<StreamRelay>(0).empty());

  // A call carries the sender the server knows, not the one claimed, and skips the sender.
  b->send(RemoteCall{bike, 1, "kerrotulos", {Value{std::string("B")}}});
  for (auto* other : {a.get(), c.get()}) {
    auto call = other->waitFor<RemoteCallRelay>();
    ASSERT_TRUE(call);
    EXPECT_EQ(call->sender, 2u);
    EXPECT_EQ(call->method, "kerrotulos");
    EXPECT_EQ(call->arguments, std::vector<Value>{Value{std::string("B")}});
  }
  EXPECT_TRUE(b->collect<RemoteCallRelay>(100).empty());

  // Own properties and score reach everyone, the sender included.
  b->send(SetProperties{2, {{"IsPlayerReady", Value{true}}}});
  b->send(SetScore{2, 42});
  // B is in this loop on purpose. Unlike streams and calls, which skip their sender, these changes
  // are sent back to the player who made them.
  for (auto* anyone : {a.get(), b.get(), c.get()}) {
    auto props = anyone->waitFor<PropertiesChanged>();
    ASSERT_TRUE(props);
    EXPECT_EQ(props->actor, 2u);
    EXPECT_EQ(props->properties, (Properties{{"IsPlayerReady", Value{true}}}));
    auto score = anyone->waitFor<ScoreChanged>();
    ASSERT_TRUE(score);
    EXPECT_EQ(score->score, 42);
  }

  // The master's scene: the others load it, a later joiner finds it with the objects and properties.
  a->send(LoadScene{"online"});
  a->send(StartCountdown{});
  EXPECT_TRUE(b->waitFor<SceneLoad>([](const SceneLoad& m) { return m.name == "online"; }));
  EXPECT_TRUE(c->waitFor<CountdownStarted>([&](const CountdownStarted& m) { return m.startMs == clock.load(); }));
  auto d = client("D");
  auto late = d->join("x1t-Hill");
  // The join reply alone has to carry the room's whole state, since D missed the messages that
  // built it up. The players come in actor order, so index 1 is B, actor 2.
  ASSERT_TRUE(late);
  EXPECT_EQ(late->scene, "online");
  EXPECT_TRUE(late->countdownRunning);
  ASSERT_EQ(late->objects.size(), 1u);
  EXPECT_EQ(late->objects[0], (ObjectInfo{bike, 1, "mopo3", {4, 0, 0}}));
  ASSERT_EQ(late->players.size(), 4u);
  EXPECT_EQ(late->players[1].properties, (Properties{{"IsPlayerReady", Value{true}}}));
  EXPECT_EQ(late->players[1].score, 42);

  // Only the owner removes its object; when the owner leaves, its objects go.
  b->send(RemoveObject{bike});
  EXPECT_EQ(b->refusal(MessageType::RemoveObject), Reason::NotOwner);
  // A second object is made before the bike is removed, so that A still owns one when it leaves
  // and the clean-up on leaving can be seen.
  const std::uint32_t flag = a->createObject("omalippu");
  a->send(RemoveObject{bike});
  EXPECT_TRUE(d->waitFor<ObjectRemoved>([&](const ObjectRemoved& m) { return m.id == bike; }));
  a->send(LeaveRoom{});
  EXPECT_TRUE(a->waitFor<LeftRoom>());
  EXPECT_TRUE(d->waitFor<ObjectRemoved>([&](const ObjectRemoved& m) { return m.id == flag; }));
  EXPECT_TRUE(d->waitFor<PlayerLeft>([](const PlayerLeft& m) { return m.actor == 1; }));
}

// Shows that streams are limited to 60 a second and calls to 20, counted per service second. With
// the clock still, the 61st stream and the 21st call are refused, and the other player receives
// exactly 60 and 20.
TEST_F(RoomServiceTest, StreamsAndCallsAreRateLimited) {
  auto a = client("A");
  ASSERT_TRUE(a->create("home"));
  const std::uint32_t bike = a->createObject("mopo0");
  auto b = inRoom("B", "home");

  // Service time stands still: one second's allowance, then refusals until time moves on.
  for (int i = 0; i < 61; ++i) a->send(StreamState{bike, bikeRecord()});
  EXPECT_EQ(a->refusal(MessageType::StreamState), Reason::StreamRate);
  EXPECT_EQ(b->collect<StreamRelay>(300).size(), 60u);
  advance(1000);
  a->send(StreamState{bike, bikeRecord()});
  EXPECT_TRUE(b->waitFor<StreamRelay>());

  for (int i = 0; i < 21; ++i) b->send(RemoteCall{bike, 0, "kerrotulos", {}});
  EXPECT_EQ(b->refusal(MessageType::RemoteCall), Reason::CallRate);
  EXPECT_EQ(a->collect<RemoteCallRelay>(300).size(), 20u);
  // The allowance refills in proportion to time rather than once a second: 100 ms of a 20 per
  // second rate gives 20 * 0.1 = 2 calls.
  advance(100);  // two more calls' worth
  for (int i = 0; i < 2; ++i) b->send(RemoteCall{bike, 0, "kerrotulos", {}});
  EXPECT_EQ(a->collect<RemoteCallRelay>(300).size(), 2u);
}

// The players are actors 1 to 4 in joining order. With B inactive and A gone, 3 is the lowest
// active number, so C takes over although B still holds its place.
TEST_F(RoomServiceTest, TheMasterRoleGoesToTheLowestActivePlayer) {
  auto a = client("A");
  ASSERT_TRUE(a->create("home"));
  auto b = inRoom("B", "home");
  auto c = inRoom("C", "home");
  auto d = inRoom("D", "home");

  // B drops out (kept for its keep time, but not active), then the master leaves: C, not B.
  b->vanish();
  // The service must have noticed the drop before A leaves. Otherwise B would still count as
  // active and would become master.
  ASSERT_TRUE(c->waitFor<PlayerActivity>([](const PlayerActivity& m) { return m.actor == 2 && !m.active; }, kDropWaitMs));
  a->send(LeaveRoom{});
  for (auto* other : {c.get(), d.get()}) {
    EXPECT_TRUE(other->waitFor<PlayerLeft>([](const PlayerLeft& m) { return m.actor == 1; }));
    auto master = other->waitFor<MasterChanged>();
    ASSERT_TRUE(master);
    EXPECT_EQ(master->actor, 3u);
  }
  // The new master has the master's rights, the old one's are gone with it.
  c->send(LoadScene{"online"});
  EXPECT_TRUE(d->waitFor<SceneLoad>());
  d->send(LoadScene{"lobby"});
  EXPECT_EQ(d->refusal(MessageType::LoadScene), Reason::NotMaster);
}

// Starts each test with A, actor 1, dropped but kept for 10000 ms of service time, and B, actor 2,
// as master. aJoined holds the token that A needs to return, and bike the object it left behind.
class RoomRejoinTest : public RoomServiceTest {
 protected:
  Client a, b;
  Joined aJoined;
  std::uint32_t bike = 0;

  // A creates the room with a bike and a property, B joins, then A's game is killed.
  void SetUp() override {
    // Must come first, since it starts the service that the clients connect to.
    RoomServiceTest::SetUp();
    a = client("A");
    auto j = a->create("x2t-Fast", 16, 10000);
    ASSERT_TRUE(j);
    aJoined = *j;
    bike = a->createObject("mopo2", {6, 0, 0});
    a->send(SetProperties{1, {{"PlayerLives", Value{3}}}});
    a->send(SetScore{1, 77});
    // Seeing the score come back proves that the messages sent before it were handled. Vanishing
    // earlier could lose the property or the score that the tests look for later.
    ASSERT_TRUE(a->waitFor<ScoreChanged>());
    b = inRoom("B", "x2t-Fast");
    a->vanish();
    // The drop must be recorded while the clock still stands at its starting value. A test that
    // advanced time earlier would start the keep time late and miss its limit.
    ASSERT_TRUE(b->waitFor<PlayerActivity>([](const PlayerActivity& m) { return m.actor == 1 && !m.active; }, kDropWaitMs));
    ASSERT_TRUE(b->waitFor<MasterChanged>([](const MasterChanged& m) { return m.actor == 2; }));
  }
};

TEST_F(RoomRejoinTest, WithinTheKeepTimeThePlayerComesBackAsItWas) {
  // One millisecond short of the 10000 ms keep time; the next test goes one past it.
  advance(9999);
  auto back = client("A again");
  back->send(Rejoin{aJoined.token});
  auto j = back->waitFor<Joined>();
  ASSERT_TRUE(j);
  EXPECT_TRUE(j->rejoined);
  EXPECT_EQ(j->actor, 1u);
  // Coming back does not return the master role, which moved to B during the absence. The nickname
  // is the stored "A" and not the "A again" of the new hello.
  EXPECT_EQ(j->master, 2u);
  ASSERT_EQ(j->players.size(), 2u);
  EXPECT_EQ(j->players[0].nickname, "A");
  EXPECT_EQ(j->players[0].score, 77);
  EXPECT_EQ(j->players[0].properties, (Properties{{"PlayerLives", Value{3}}}));
  EXPECT_EQ(j->objects, (std::vector<ObjectInfo>{{bike, 1, "mopo2", {6, 0, 0}}}));
  EXPECT_TRUE(b->waitFor<PlayerActivity>([](const PlayerActivity& m) { return m.actor == 1 && m.active; }));

  // It owns its bike again.
  back->send(StreamState{bike, bikeRecord()});
  EXPECT_TRUE(b->waitFor<StreamRelay>());
  // Time that passes after the return does not expire it.
  advance(20000);
  EXPECT_TRUE(b->collect<PlayerLeft>(200).empty());
}

TEST_F(RoomRejoinTest, AfterTheKeepTimeThePlayerAndItsObjectsAreGone) {
  // B sends no request here, so the expiry has to come from the service watching its clock.
  // Waiting for PlayerLeft also makes sure that the player is gone before the token is tried.
  advance(10001);
  EXPECT_TRUE(b->waitFor<ObjectRemoved>([&](const ObjectRemoved& m) { return m.id == bike; }));
  EXPECT_TRUE(b->waitFor<PlayerLeft>([](const PlayerLeft& m) { return m.actor == 1; }));
  auto late = client("A again");
  late->send(Rejoin{aJoined.token});
  EXPECT_EQ(late->refusal(MessageType::Rejoin), Reason::RejoinExpired);
}

TEST_F(RoomServiceTest, ARejoinTakesOverAConnectionNotYetTimedOut) {
  auto a = client("A");
  auto j = a->create("home");
  ASSERT_TRUE(j);
  auto b = inRoom("B", "home");
  auto again = client("A");
  // A is still connected and active, so the token takes the place over instead of reviving a
  // dropped player. No drop was seen, and A therefore stays master.
  again->send(Rejoin{j->token});
  auto back = again->waitFor<Joined>();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->actor, 1u);
  EXPECT_EQ(back->master, 1u);
  auto kicked = a->waitFor<Kicked>();
  ASSERT_TRUE(kicked);
  EXPECT_EQ(kicked->reason, Reason::ReplacedByRejoin);
  // The wait on B that follows lasts 1200 ms, longer than the 800 ms peer timeout, so a late
  // timeout of the old connection would show up as a PlayerActivity.
  EXPECT_TRUE(a->waitDisconnected());
  // The old connection's end does not drop the player.
  EXPECT_TRUE(b->collect<PlayerActivity>(kPeerTimeoutMs + 400).empty());
}

TEST_F(RoomServiceTest, APeerThatSendsNonsenseIsSentAwayAndNobodyElseIsHarmed) {
  auto a = client("A");
  ASSERT_TRUE(a->create("home"));
  const std::uint32_t bike = a->createObject("mopo0");
  auto b = inRoom("B", "home");

  // A valid message less its last byte, so the header is right and only the body runs short.
  auto cut = encode(CreateRoom{"x", 4, 10000, true, true});
  cut.pop_back();
  // The first byte of a packet is the wire version and the second the message number. The rows
  // with greet false send their bytes on a connection that has not said hello.
  const struct {
    const char* what;
    bool greet;
    std::vector<std::uint8_t> bytes;
    Reason reason;
  } cases[] = {
      {"an empty packet", true, {}, Reason::Malformed},
      {"one byte", true, {kWireVersion}, Reason::Malformed},
      {"an unknown message number", true, {kWireVersion, 200}, Reason::Malformed},
      {"another wire version", true, {kWireVersion + 1, 3}, Reason::Malformed},
      {"a cut-off message", true, cut, Reason::Malformed},
      {"a cut-off stream message", true, {kWireVersion, static_cast<std::uint8_t>(MessageType::StreamState), 1, 0}, Reason::Malformed},
      {"a server's message", true, encode(Welcome{5}), Reason::WrongDirection},
      {"a request before hello", false, encode(JoinLobby{}), Reason::HelloFirst},
      {"a second hello", true, encode(Hello{"1.0", "Again"}), Reason::HelloFirst},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bad = c.greet ? inRoom("Bad", "home") : connect();
    bad->sendRaw(c.bytes);
    auto kicked = bad->waitFor<Kicked>();
    ASSERT_TRUE(kicked);
    EXPECT_EQ(kicked->reason, c.reason);
    EXPECT_TRUE(bad->waitDisconnected());
    // The reason arrives twice, in the Kicked message and as the code of the disconnect itself,
    // and both must agree.
    EXPECT_EQ(bad->disconnectReason(), static_cast<std::uint32_t>(c.reason));
    if (c.greet) {
      EXPECT_TRUE(a->waitFor<PlayerLeft>()) << "a sent-away member leaves at once";
    }
  }
  // The room goes on as before.
  a->send(StreamState{bike, bikeRecord()});
  EXPECT_TRUE(b->waitFor<StreamRelay>());
}

TEST_F(RoomServiceTest, APortInUseIsAFailedStartAndStopEndsARun) {
  RoomServiceSettings taken;
  taken.port = service->port();
  taken.log = [](std::string_view) {};
  // Built directly rather than through restart(), which would first destroy the service holding
  // the port.
  RoomService second(taken);
  EXPECT_FALSE(second.start());
  EXPECT_NE(second.error().find(std::to_string(service->port())), std::string::npos) << second.error();

  RoomServiceSettings any;
  any.log = [](std::string_view) {};
  // run() occupies the thread that calls it until stop(), so it gets a thread of its own here.
  // port() stays 0 until the service is listening, which is why the test polls it before
  // connecting.
  RoomService onCaller(any);
  std::thread caller([&] { EXPECT_TRUE(onCaller.run()); });
  while (onCaller.port() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  RoomTestClient c(onCaller.port());
  EXPECT_TRUE(c.hello("C"));
  onCaller.stop();
  // Joining first means that run() has returned before the client looks for its messages, so the
  // notice and the disconnect must have been sent before the run ended.
  caller.join();
  auto told = c.waitFor<Kicked>();
  ASSERT_TRUE(told);
  EXPECT_EQ(told->reason, Reason::ServerStopping);
  EXPECT_TRUE(c.waitDisconnected(200)) << "the stop lets the disconnect go through";
  EXPECT_EQ(c.disconnectReason(), static_cast<std::uint32_t>(Reason::ServerStopping));
}

// Rooms are kept apart by the version given in hello. To a client of another version the room does
// not exist at all: joining by name gives NoSuchRoom, and the lobby total leaves it out too.
TEST_F(RoomServiceTest, AnotherAppVersionSeesOtherRooms) {
  auto a = client("A");
  ASSERT_TRUE(a->create("home"));
  auto other = connect();
  ASSERT_TRUE(other->hello("Other", "2.0"));
  other->send(JoinRoom{"home"});
  EXPECT_EQ(other->refusal(MessageType::JoinRoom), Reason::NoSuchRoom);
  other->send(JoinLobby{});
  auto list = other->waitFor<RoomList>();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->total, 0u);
}

}  // namespace
}  // namespace mopo::rooms

// The room service's relay under race load, against a bare ENet relay in the same run.
//
// Riders sit in rooms of 16 and each streams one record 20 times a second: the bike's pose and
// velocity and the race record (bike, four stages, chat line, crown, room record, pitch), about
// 90 bytes, as a race sends them. The relay hands every record to the other 15 riders of the room.
// BM_RoomsRelay runs the real RoomService (hello, rooms created and joined, a networked bike per rider,
// every record checked for owner, size, texts and rate). BM_BareRelay is the least a relay can do on
// ENet: the same packets copied to the other peers of the room, nothing decoded or checked.
//
// The relay runs on one thread, so it uses at most one core. Load generators run in threads of their
// own on 127.0.0.1 and stamp each record with its send time; relay_p99_ms is the 99th percentile of
// send-to-receive time over every delivered copy in the measured window, delivered the share of
// expected copies that arrived. relay_core_share is the relay thread's CPU time over the window (the
// process's CPU time less the generators'), and riders_per_core the riders one core carries at that
// cost: on a shared machine that figure holds up where end-to-end times are dominated by generator
// threads waiting for a core. Each run is bounded: connect, 0.5 s warm-up, 2 s measured.
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "engine/net/rooms/Messages.h"
#include "engine/net/rooms/Values.h"
#include "services/rooms/RoomService.h"

namespace {

using namespace mopo::net::rooms;
using Clock = std::chrono::steady_clock;

constexpr int kRoomSize = 16;
constexpr int kRateHz = 20;
constexpr auto kSendGap = std::chrono::milliseconds(1000 / kRateHz);
constexpr auto kWarmUp = std::chrono::milliseconds(500);
constexpr auto kMeasure = std::chrono::milliseconds(2000);
constexpr auto kSetUpLimit = std::chrono::seconds(20);
constexpr int kRidersPerGenerator = 400;
constexpr int kMaxGenerators = 4;

std::uint64_t nowNs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

// The record a race streams: the transform view's pose and velocity, then the bike's nine values.
// The chat line carries the send time as 16 hex digits, which is also about a chat line's length.
constexpr std::size_t kStampOffsetInRecord = 6 * 5 + 5 * 5 + 3;
Bytes raceRecord(std::uint64_t stamp) {
  StreamRecordWriter w;
  for (float v : {12.5f, 3.25f, 14.f, 8.5f, -0.5f, 30.f}) w.writeFloat(v);
  w.writeInt(5), w.writeInt(4), w.writeInt(1), w.writeInt(3), w.writeInt(2);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(stamp));
  w.writeText(hex);
  w.writeInt(0), w.writeFloat(123.5f), w.writeFloat(1.15f);
  return w.bytes();
}

// Relayed packets have an 8-byte head (version, number, object id, record length) in both relays.
constexpr std::size_t kStampOffset = 8 + kStampOffsetInRecord;
std::uint64_t readStamp(const std::uint8_t* data, std::size_t size) {
  if (size < kStampOffset + 16) return 0;
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    const char c = static_cast<char>(data[kStampOffset + i]);
    v = v * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  return v;
}

std::vector<std::uint8_t> streamPacket(std::uint32_t object, std::uint64_t stamp) {
  return encode(StreamState{object, raceRecord(stamp)});
}

// ---- the bare relay ------------------------------------------------------------------------------

class BareRelay {
 public:
  explicit BareRelay(int rooms) : members_(static_cast<std::size_t>(rooms)) {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = 0;
    host_ = enet_host_create(&address, 4000, kChannelCount, 0, 0);
    ENetAddress bound{};
    enet_socket_get_address(host_->socket, &bound);
    port_ = bound.port;
    thread_ = std::thread([this] { serve(); });
  }
  ~BareRelay() {
    stop_ = true;
    thread_.join();
    enet_host_destroy(host_);
  }
  std::uint16_t port() const { return port_; }

 private:
  void serve() {
    while (!stop_) {
      ENetEvent e;
      if (enet_host_service(host_, &e, 5) <= 0) continue;
      do handle(e);
      while (enet_host_check_events(host_, &e) > 0);
      enet_host_flush(host_);
    }
  }
  void handle(const ENetEvent& e) {
    if (e.type == ENET_EVENT_TYPE_CONNECT) {
      // The connect data names the room.
      e.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(e.data));
      members_.at(e.data).push_back(e.peer);
    } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
      auto& room = members_[reinterpret_cast<std::uintptr_t>(e.peer->data)];
      ENetPacket* copy = enet_packet_create(e.packet->data, e.packet->dataLength, 0);
      for (ENetPeer* p : room)
        if (p != e.peer) enet_peer_send(p, kStreamChannel, copy);
      if (copy->referenceCount == 0) enet_packet_destroy(copy);
      enet_packet_destroy(e.packet);
    }
  }

  std::vector<std::vector<ENetPeer*>> members_;
  ENetHost* host_ = nullptr;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// ---- riders --------------------------------------------------------------------------------------

struct Rider {
  ENetPeer* peer = nullptr;
  int room = 0;
  bool creator = false;
  int step = 0;  // set-up progress with the room service
  std::uint32_t actor = 0;
  std::uint32_t object = 0;
  Clock::time_point nextSend;
};

struct Results {
  std::vector<std::uint32_t> latenciesUs;
  std::uint64_t sent = 0;
  std::uint64_t received = 0;
  double cpuSeconds = 0;  // this generator thread's CPU time in the measured window
};

double cpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One thread's share of the riders: whole rooms, so set-up needs no other thread.
class Generator {
 public:
  Generator(std::uint16_t port, int firstRoom, int rooms, bool roomService)
      : roomService_(roomService) {
    host_ = enet_host_create(nullptr, static_cast<std::size_t>(rooms * kRoomSize), kChannelCount, 0, 0);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    for (int r = firstRoom; r < firstRoom + rooms; ++r)
      for (int k = 0; k < kRoomSize; ++k) {
        Rider rider;
        rider.room = r;
        rider.creator = k == 0;
        rider.peer = enet_host_connect(host_, &address, kChannelCount, static_cast<std::uint32_t>(r));
        riders_.push_back(rider);
      }
    for (std::size_t i = 0; i < riders_.size(); ++i) riders_[i].peer->data = &riders_[i];
  }
  ~Generator() { enet_host_destroy(host_); }

  // Connects and, for the room service, says hello, creates or joins the room and makes a bike.
  bool setUp() {
    const auto end = Clock::now() + kSetUpLimit;
    while (Clock::now() < end) {
      ENetEvent e;
      while (enet_host_service(host_, &e, 1) > 0) onSetUpEvent(e);
      advanceSetUp();
      enet_host_flush(host_);
      if (std::all_of(riders_.begin(), riders_.end(), [](const Rider& r) { return r.step == kReady; })) return true;
    }
    return false;
  }

  // Streams until `end`, counting what arrives from `from` on.
  void ride(Clock::time_point from, Clock::time_point end) {
    const auto start = Clock::now();
    for (std::size_t i = 0; i < riders_.size(); ++i)
      riders_[i].nextSend = start + kSendGap * static_cast<long>(i) / static_cast<long>(riders_.size());
    results_.latenciesUs.reserve(riders_.size() * (kRoomSize - 1) * kRateHz * 3);
    double cpuFrom = -1;
    while (Clock::now() < end) {
      if (cpuFrom < 0 && Clock::now() >= from) cpuFrom = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
      ENetEvent e;
      while (enet_host_service(host_, &e, 0) > 0) onRideEvent(e, from);
      const auto t = Clock::now();
      bool sentAny = false;
      for (auto& r : riders_) {
        if (t < r.nextSend) continue;
        r.nextSend += kSendGap;
        const auto bytes = streamPacket(r.object, nowNs());
        enet_peer_send(r.peer, kStreamChannel, enet_packet_create(bytes.data(), bytes.size(), 0));
        if (t >= from) ++results_.sent;
        sentAny = true;
      }
      if (sentAny) enet_host_flush(host_);
      else if (enet_host_service(host_, &e, 1) > 0) onRideEvent(e, from);
    }
    results_.cpuSeconds = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuFrom;
  }

  const Results& results() const { return results_; }

 private:
  static constexpr int kReady = 5;

  void onSetUpEvent(const ENetEvent& e) {
    auto* r = static_cast<Rider*>(e.peer->data);
    if (e.type == ENET_EVENT_TYPE_CONNECT) {
      r->step = roomService_ ? 1 : kReady;
      if (roomService_) send(*r, Hello{"bench", "rider"});
    } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
      DecodeResult d = decode(std::span(e.packet->data, e.packet->dataLength));
      if (d.ok) onMessage(*r, d.message);
      enet_packet_destroy(e.packet);
    }
  }

  void onMessage(Rider& r, const Message& m) {
    if (std::holds_alternative<Welcome>(m) && r.step == 1) {
      r.step = 2;  // waits in advanceSetUp for its room
    } else if (auto* joined = std::get_if<Joined>(&m)) {
      r.actor = joined->actor;
      r.step = 4;
      send(r, CreateObject{1, "mopo0", {}});
    } else if (auto* made = std::get_if<ObjectCreated>(&m); made && r.step == 4 && made->object.owner == r.actor) {
      r.object = made->object.id;
      r.step = kReady;
    }
  }

  // A creator creates its room once greeted; the others join once their creator is inside.
  void advanceSetUp() {
    for (std::size_t i = 0; i < riders_.size(); ++i) {
      Rider& r = riders_[i];
      if (r.step != 2) continue;
      const Rider& creator = riders_[i - i % kRoomSize];
      const std::string name = "bench " + std::to_string(r.room);
      if (r.creator) {
        send(r, CreateRoom{name, kRoomSize, 10000, true, true});
        r.step = 3;
      } else if (creator.step >= 4) {
        send(r, JoinRoom{name});
        r.step = 3;
      }
    }
  }

  void onRideEvent(const ENetEvent& e, Clock::time_point from) {
    if (e.type != ENET_EVENT_TYPE_RECEIVE) return;
    if (e.channelID == kStreamChannel && Clock::now() >= from) {
      const std::uint64_t stamp = readStamp(e.packet->data, e.packet->dataLength);
      const std::uint64_t t = nowNs();
      // Records sent before the window opened are not counted as received either.
      if (stamp && stamp >= static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(from.time_since_epoch()).count())) {
        results_.latenciesUs.push_back(static_cast<std::uint32_t>((t - stamp) / 1000));
        ++results_.received;
      }
    }
    enet_packet_destroy(e.packet);
  }

  void send(Rider& r, const Message& m) {
    const auto bytes = encode(m);
    enet_peer_send(r.peer, kReliableChannel, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
  }

  bool roomService_;
  ENetHost* host_ = nullptr;
  std::vector<Rider> riders_;
  Results results_;
};

// Runs the load against a relay at `port` and fills the benchmark's counters.
void runLoad(benchmark::State& state, std::uint16_t port, bool roomService) {
  const int rooms = static_cast<int>(state.range(0)) / kRoomSize;
  const int perGenerator = kRidersPerGenerator / kRoomSize;
  const int generators = std::min(kMaxGenerators, (rooms + perGenerator - 1) / perGenerator);
  std::vector<std::unique_ptr<Generator>> gens;
  for (int g = 0, first = 0; g < generators; ++g) {
    const int share = rooms / generators + (g < rooms % generators ? 1 : 0);
    gens.push_back(std::make_unique<Generator>(port, first, share, roomService));
    first += share;
  }
  std::atomic<int> ready{0}, failed{0};
  std::atomic<bool> go{false};
  Clock::time_point from, end;
  std::vector<std::thread> threads;
  for (auto& g : gens)
    threads.emplace_back([&, gen = g.get()] {
      if (!gen->setUp()) ++failed;
      ++ready;
      while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (!failed) gen->ride(from, end);
    });
  while (ready < generators) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  from = Clock::now() + kWarmUp;
  end = from + kMeasure;
  go = true;
  // The relay's CPU time is the process's less the generators'; this thread only sleeps meanwhile.
  std::this_thread::sleep_until(from);
  const double processFrom = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  std::this_thread::sleep_until(end);
  const double processCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processFrom;
  for (auto& t : threads) t.join();
  if (failed) return state.SkipWithError("riders could not all connect and join");

  std::vector<std::uint32_t> all;
  std::uint64_t sent = 0, received = 0;
  double generatorCpu = 0;
  for (auto& g : gens) {
    const auto& r = g->results();
    all.insert(all.end(), r.latenciesUs.begin(), r.latenciesUs.end());
    sent += r.sent, received += r.received;
    generatorCpu += r.cpuSeconds;
  }
  const double relayCoreShare = std::max(1e-6, (processCpu - generatorCpu) / std::chrono::duration<double>(kMeasure).count());
  double p99 = 1e9;
  if (!all.empty()) {
    auto nth = all.begin() + static_cast<long>(all.size() * 99 / 100);
    std::nth_element(all.begin(), nth, all.end());
    p99 = *nth / 1000.0;
  }
  state.counters["riders"] = static_cast<double>(rooms * kRoomSize);
  // The share of one core the relay thread used, and the riders one core would carry at that cost.
  state.counters["relay_core_share"] = relayCoreShare;
  state.counters["riders_per_core"] = rooms * kRoomSize / relayCoreShare;
  state.counters["relay_p99_ms"] = p99;
  state.counters["delivered"] = sent ? static_cast<double>(received) / static_cast<double>(sent * (kRoomSize - 1)) : 0;
}

void BM_RoomsRelay(benchmark::State& state) {
  enet_initialize();
  mopo::rooms::RoomServiceSettings settings;
  settings.log = [](std::string_view) {};
  mopo::rooms::RoomService service(settings);
  if (!service.start()) return state.SkipWithError("room service did not start");
  for (auto _ : state) {
    const auto t = Clock::now();
    runLoad(state, service.port(), true);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t).count());
  }
}

void BM_BareRelay(benchmark::State& state) {
  enet_initialize();
  BareRelay relay(static_cast<int>(state.range(0)) / kRoomSize);
  for (auto _ : state) {
    const auto t = Clock::now();
    runLoad(state, relay.port(), false);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t).count());
  }
}

// The loads, in riders; report.d/rooms.sh takes the largest one that holds the latency bound.
void loads(benchmark::internal::Benchmark* b) {
  for (int riders : {160, 320, 480, 720, 960, 1200}) b->Arg(riders);
  b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_RoomsRelay)->Apply(loads);
BENCHMARK(BM_BareRelay)->Apply(loads);

}  // namespace

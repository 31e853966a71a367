#pragma once
// A bare ENet client for the room service's tests: sends messages, keeps what arrives in an inbox,
// and waits (in real time, bounded) for a message of a kind. A thread of its own keeps the connection
// serviced, so a client the test is not looking at still answers the server's pings.
#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/rooms/Messages.h"

namespace mopo::rooms::test {

using namespace mopo::net::rooms;

class RoomTestClient {
 public:
  explicit RoomTestClient(std::uint16_t port) {
    enet_initialize();
    host_ = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    peer_ = enet_host_connect(host_, &address, kChannelCount, 0);
    pump_ = std::thread([this] { pump(); });
    until([&] { return connected_.load(); }, 2000);
  }
  ~RoomTestClient() {
    {
      std::lock_guard lock(mutex_);
      if (connected_) enet_peer_disconnect_now(peer_, 0);
    }
    stop_ = true;
    pump_.join();
    enet_host_destroy(host_);
  }
  RoomTestClient(const RoomTestClient&) = delete;

  bool connected() const { return connected_; }
  std::uint32_t disconnectReason() const { return disconnectReason_; }

  void send(const Message& m) {
    const bool stream = typeOf(m) == MessageType::StreamState;
    sendRaw(encode(m), stream ? kStreamChannel : kReliableChannel, !stream);
  }
  void sendRaw(const std::vector<std::uint8_t>& bytes, std::uint8_t channel = kReliableChannel, bool reliable = true) {
    std::lock_guard lock(mutex_);
    enet_peer_send(peer_, channel, enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0));
    enet_host_flush(host_);
  }

  // Connects as `nickname` and waits for the welcome.
  bool hello(const std::string& nickname, const std::string& appVersion = "1.0") {
    send(Hello{appVersion, nickname});
    return waitFor<Welcome>().has_value();
  }
  std::optional<Joined> create(const std::string& name, std::uint8_t maxPlayers = 16, std::uint32_t keepMs = 10000) {
    send(CreateRoom{name, maxPlayers, keepMs, true, true});
    return waitFor<Joined>();
  }
  std::optional<Joined> join(const std::string& name) {
    send(JoinRoom{name});
    return waitFor<Joined>();
  }
  // Creates an object and returns its id (0 when refused).
  std::uint32_t createObject(const std::string& templateName, Pose pose = {}) {
    const std::uint32_t ref = ++refs_;
    send(CreateObject{ref, templateName, pose});
    auto made = waitFor<ObjectCreated>([&](const ObjectCreated& m) { return m.ref == ref; });
    return made ? made->object.id : 0;
  }

  // The first message of kind T in the inbox (or arriving within timeoutMs) that pred accepts; it is
  // taken out of the inbox.
  template <class T>
  std::optional<T> waitFor(std::function<bool(const T&)> pred = {}, int timeoutMs = 2000) {
    std::optional<T> found;
    until([&] { return (found = take<T>(pred)).has_value(); }, timeoutMs);
    return found;
  }
  // Everything of kind T that arrives within ms, taken out of the inbox.
  template <class T>
  std::vector<T> collect(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    std::vector<T> out;
    while (auto m = take<T>({})) out.push_back(*m);
    return out;
  }
  // Why the request of that kind was refused; Reason::None when no refusal came.
  Reason refusal(MessageType request, int timeoutMs = 2000) {
    auto r = waitFor<Refused>([&](const Refused& m) { return m.request == request; }, timeoutMs);
    return r ? r->reason : Reason::None;
  }
  std::optional<Refused> refused(MessageType request, int timeoutMs = 2000) {
    return waitFor<Refused>([&](const Refused& m) { return m.request == request; }, timeoutMs);
  }
  bool waitDisconnected(int timeoutMs = 2000) {
    until([&] { return !connected_; }, timeoutMs);
    return !connected_;
  }
  // Goes silent at once, as a killed game would: the server is not told.
  void vanish() {
    std::lock_guard lock(mutex_);
    enet_peer_reset(peer_);
    connected_ = false;
  }

 private:
  template <class T>
  std::optional<T> take(const std::function<bool(const T&)>& pred) {
    std::lock_guard lock(mutex_);
    for (auto it = inbox_.begin(); it != inbox_.end(); ++it)
      if (auto* m = std::get_if<T>(&*it); m && (!pred || pred(*m))) {
        T out = *m;
        inbox_.erase(it);
        return out;
      }
    return std::nullopt;
  }

  static void until(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  void pump() {
    while (!stop_) {
      {
        std::lock_guard lock(mutex_);
        ENetEvent event;
        while (enet_host_service(host_, &event, 0) > 0) handle(event);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  void handle(const ENetEvent& event) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        connected_ = true;
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        DecodeResult r = decode(std::span(event.packet->data, event.packet->dataLength));
        if (r.ok) inbox_.push_back(std::move(r.message));
        enet_packet_destroy(event.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT:
        connected_ = false;
        disconnectReason_ = event.data;
        break;
      default:
        break;
    }
  }

  std::mutex mutex_;
  std::thread pump_;
  std::atomic<bool> stop_{false};
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  std::atomic<bool> connected_{false};
  std::atomic<std::uint32_t> disconnectReason_{0};
  std::uint32_t refs_ = 0;
  std::deque<Message> inbox_;
};

}  // namespace mopo::rooms::test

/*
 * Moves component state and remote calls between a game object and its room. For sending,
 * sendDue() paces the records and writeRecord() has the observed components fill one in list
 * order. For receiving, readRecord() has the same components write a trial record, compares kinds,
 * and only then lets them read. rpc() goes through the network while one is bound and otherwise
 * straight to runRpc(), which finds the handler by name.
 */
#include "engine/net/rooms/NetworkedView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/net/rooms/RoomNetwork.h"

namespace mopo::net::rooms {
namespace {

// The kind must match exactly, with no conversion: asking for an integer where the float 2.5 was
// sent gives 0, not 2.
template <class T>
T argumentAt(const std::vector<Value>& arguments, std::size_t index) {
  if (index < arguments.size())
    if (const T* v = std::get_if<T>(&arguments[index])) return *v;
  return T{};
}

// Compares which alternative each value holds, not its content: integer 3 matches integer 9 but
// not float 3.
bool sameKinds(std::span<const Value> a, std::span<const Value> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].index() != b[i].index()) return false;
  return true;
}

}  // namespace

std::int32_t RpcCall::integer(std::size_t index) const { return argumentAt<std::int32_t>(arguments, index); }
float RpcCall::number(std::size_t index) const { return argumentAt<float>(arguments, index); }
bool RpcCall::flag(std::size_t index) const { return argumentAt<bool>(arguments, index); }
std::string RpcCall::text(std::size_t index) const { return argumentAt<std::string>(arguments, index); }

const TypeInfo& NetworkedView::staticType() {
  static const TypeInfo info = TypeBuilder<NetworkedView>("NetworkedView")
                                   .field("sendRate", &NetworkedView::sendRate)
                                   .readonly("isMine", [](const NetworkedView& v) { return ::mopo::Value{v.isMine()}; })
                                   .readonly("objectId", [](const NetworkedView& v) {
                                     return ::mopo::Value{static_cast<int>(v.objectId())};
                                   })
                                   .readonly("ownerActor", [](const NetworkedView& v) {
                                     return ::mopo::Value{static_cast<int>(v.ownerActor())};
                                   })
                                   .readonly("ownerNickname", [](const NetworkedView& v) {
                                     return ::mopo::Value{v.ownerNickname()};
                                   })
                                   .build();
  return info;
}

NetworkedView::~NetworkedView() { leaveNetwork(); }

void NetworkedView::onDestroy() { leaveNetwork(); }

void NetworkedView::leaveNetwork() {
  if (RoomNetwork* n = network_) {
    // Cleared before the call so that leaving happens once: after onDestroy() the destructor finds
    // null and does not call viewGone() again.
    network_ = nullptr;
    n->viewGone(*this);
  }
}

std::string NetworkedView::ownerNickname() const {
  return network_ ? network_->client().nicknameOf(owner_) : std::string();
}

void NetworkedView::bind(RoomNetwork* network, std::uint32_t id, std::uint32_t owner, bool mine,
                         std::string templateName) {
  network_ = network;
  id_ = id;
  owner_ = owner;
  mine_ = mine;
  templateName_ = std::move(templateName);
}

void NetworkedView::observe(Observed* component) {
  if (!component) return;
  // Pruned first, since a dead entry could hold the address a new component now has and make it
  // look like a duplicate.
  prune();
  for (const Entry& e : observed_)
    if (e.observed == component) return;
  // An observed that is not a component gets an empty Ref and is never pruned, so it must outlive
  // its use here.
  auto* asComponent = dynamic_cast<Component*>(component);
  observed_.push_back({component, Ref<Component>(asComponent), asComponent != nullptr});
}

void NetworkedView::prune() {
  std::erase_if(observed_, [](const Entry& e) { return e.isComponent && (!e.alive || e.alive->removed()); });
}

void NetworkedView::onRpc(const std::string& method, RpcHandler handler) {
  for (Handler& h : handlers_)
    if (h.method == method) {
      h.run = std::move(handler);
      return;
    }
  handlers_.push_back({method, std::move(handler)});
}

void NetworkedView::rpc(const std::string& method, const std::vector<Value>& arguments) {
  if (network_) {
    network_->sendRpc(*this, method, arguments);
    return;
  }
  // The session has ended: the call still runs here, as it would in a room of one.
  runRpc(method, {owner_, {}, arguments});
}

void NetworkedView::runRpc(const std::string& method, const RpcCall& call) {
  for (const Handler& h : handlers_)
    if (h.method == method) {
      const RpcHandler run = h.run;  // a handler may register others
      // Calling an empty std::function would throw, so a method registered with one does nothing.
      if (run) run(call);
      return;
    }
}

// Due times advance by whole periods, so frame jitter does not lower the rate: at 10 per second, a
// record due at 5.0 and sent at 5.03 puts the next at 5.1. If that one goes out only at 5.35, the
// next is due at 5.35, not 5.2.
bool NetworkedView::sendDue(double now) {
  // A non-finite rate counts as 10, and the lower bound keeps 1.0 / rate from dividing by zero.
  const double rate = std::clamp(std::isfinite(sendRate) ? static_cast<double>(sendRate) : 10.0, 0.001,
                                 static_cast<double>(kMaxSendRate));
  if (nextSend_ < 0) nextSend_ = now;
  if (now + 1e-9 < nextSend_) return false;
  // Catch up by one period at most: a long frame sends one record, not a burst.
  nextSend_ = std::max(nextSend_ + 1.0 / rate, now);
  return true;
}

void NetworkedView::writeRecord(std::vector<Value>& out, const StreamInfo& info) {
  prune();
  StreamRecord record(out);
  for (Entry& e : observed_) e.observed->serialize(record, info);
}

bool NetworkedView::readRecord(std::span<const Value> values, const StreamInfo& info) {
  // The record must have the shape this device's components write, or none of it is read.
  shape_.clear();
  // This call also prunes, so the reading loop below walks the same components that wrote the
  // shape.
  writeRecord(shape_, info);
  bool good = sameKinds(shape_, values);
  if (good) {
    StreamRecord record(values);
    for (Entry& e : observed_) e.observed->serialize(record, info);
    // Fails when a component's reading branch takes other kinds or another number of values than
    // its writing branch put, which the shape check cannot see.
    good = record.ok() && record.atEnd();
  }
  if (!good && !warnedBadRecord_) {
    warnedBadRecord_ = true;
    log::warning("rooms: a stream record for " + templateName_ + " (object " + std::to_string(id_) +
                 ") does not match what its components read; records like it are dropped");
  }
  return good;
}

}  // namespace mopo::net::rooms

#include "engine/net/rooms/RoomNetwork.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/net/rooms/NetworkedView.h"

namespace mopo::net::rooms {
namespace {

// Records carry the owner's service time in milliseconds, cut to 31 bits so it fits a 32-bit value;
// a reader takes the nearest moment with those bits, which is exact for records under 12 days old.
constexpr std::uint64_t kStampMask = 0x7fffffff;

std::int32_t stampOf(std::uint64_t serviceMs) { return static_cast<std::int32_t>(serviceMs & kStampMask); }

double sentTimeOf(std::int32_t stamp, std::uint64_t nowMs) {
  std::int64_t age = static_cast<std::int64_t>((nowMs - static_cast<std::uint64_t>(stamp)) & kStampMask);
  if (age > static_cast<std::int64_t>(kStampMask / 2)) age -= static_cast<std::int64_t>(kStampMask) + 1;
  return (static_cast<double>(nowMs) - static_cast<double>(age)) / 1000.0;
}

NetworkedView& viewOn(GameObject& object) {
  if (auto* v = object.getComponent<NetworkedView>()) return *v;
  return object.addComponent<NetworkedView>();
}

}  // namespace

RoomNetwork::RoomNetwork(Engine& engine, RoomClientSettings settings)
    : engine_(engine), client_(std::move(settings)) {
  client_.setListener(this);
  engine.addInputHook([this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.expired()) beginFrame();
  });
  engine.addEndOfFrameHook([this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.expired()) sendRecords();
  });
}

RoomNetwork::~RoomNetwork() {
  alive_.reset();
  client_.setListener(nullptr);
  for (auto& [id, view] : views_) view->detachNetwork();
  for (Outgoing& o : outgoing_)
    if (o.view) o.view->detachNetwork();
}

// ---- listeners ----------------------------------------------------------------------------------------

void RoomNetwork::addListener(RoomListener* listener) {
  if (!listener) return;
  for (const Listener& l : listeners_)
    if (l.listener == listener && l.live()) return;
  auto* tracked = dynamic_cast<Tracked*>(listener);
  listeners_.push_back({listener, tracked ? tracked->token() : std::weak_ptr<void>(), tracked != nullptr});
}

void RoomNetwork::removeListener(RoomListener* listener) {
  for (Listener& l : listeners_)
    if (l.listener == listener) l.listener = nullptr;  // closed up once no handler is running
  if (dispatching_ == 0) std::erase_if(listeners_, [](const Listener& l) { return !l.live(); });
}

std::size_t RoomNetwork::listenerCount() const {
  return static_cast<std::size_t>(std::count_if(listeners_.begin(), listeners_.end(), [](const Listener& l) { return l.live(); }));
}

template <class F>
void RoomNetwork::tellListeners(F&& f) {
  ++dispatching_;
  const std::size_t count = listeners_.size();
  for (std::size_t i = 0; i < count; ++i)
    if (listeners_[i].live()) f(*listeners_[i].listener);
  if (--dispatching_ == 0) std::erase_if(listeners_, [](const Listener& l) { return !l.live(); });
}

// ---- the frame ----------------------------------------------------------------------------------------

void RoomNetwork::beginFrame() {
  justJoined_ = false;
  if (engine_.sceneLoads() != seenSceneLoads_) {
    seenSceneLoads_ = engine_.sceneLoads();
    loading_.reset();
    buildWaiting();
  }
  client_.pump();
}

void RoomNetwork::sendRecords() {
  const RoomState* room = client_.room();
  if (room && client_.connected()) {
    // Real time, as the service counts sends: a headless run racing through its frames sends no
    // faster than a player's game would.
    const double now = serviceTime();
    for (auto& [id, view] : views_) {
      if (!view->isMine() || !view->enabled || view->removed() || view->observedCount() == 0) continue;
      if (!view->sendDue(now)) continue;
      values_.clear();
      values_.emplace_back(std::in_place_type<std::int32_t>, stampOf(client_.serverTimeMs()));
      view->writeRecord(values_, StreamInfo{view, client_.actor(), serviceTime()});
      bytes_.clear();
      ByteWriter w(bytes_);
      for (const Value& v : values_) writeValue(w, v);
      client_.sendStream(id, bytes_);
    }
  }
  client_.flush();
}

double RoomNetwork::serviceTime() const { return static_cast<double>(client_.serverTimeMs()) / 1000.0; }

bool RoomNetwork::busy() const { return client_.busy() || !outgoing_.empty(); }

std::vector<RoomPlayer> RoomNetwork::players() const {
  const RoomState* room = client_.room();
  return room ? room->players : std::vector<RoomPlayer>{};
}

// ---- objects ------------------------------------------------------------------------------------------

GameObject* RoomNetwork::instantiate(const std::string& templateName, Vec3 position, Vec3 eulerDegrees) {
  Scene* scene = engine_.scene();
  if (!scene || !client_.room()) {
    log::warning("rooms: " + templateName + " cannot be a networked object outside a room");
    return nullptr;
  }
  GameObject* object = scene->instantiate(templateName, position, eulerDegrees);
  if (!object) return nullptr;
  NetworkedView& view = viewOn(*object);
  view.bind(this, 0, client_.actor(), true, templateName);
  const std::uint32_t ref = client_.createObject(templateName, Pose{position.x, position.y, eulerDegrees.z});
  outgoing_.push_back({ref, &view, {}});
  return object;
}

NetworkedView* RoomNetwork::view(std::uint32_t objectId) const {
  auto it = views_.find(objectId);
  return it == views_.end() ? nullptr : it->second;
}

Scene* RoomNetwork::sceneFor(const std::string& name) const {
  Scene* scene = engine_.scene();
  if (!scene || loading_) return nullptr;
  return scene->name() == name ? scene : nullptr;
}

void RoomNetwork::announce(const ObjectInfo& object) {
  if (done_.count(object.id) || views_.count(object.id)) return;
  const RoomState* room = client_.room();
  std::string scene = room && !room->scene.empty() ? room->scene : engine_.scene() ? engine_.scene()->name() : "";
  if (sceneFor(scene)) buildCopy(object);
  else waiting_.push_back({object, std::move(scene)});
}

void RoomNetwork::buildWaiting() {
  std::vector<Pending> waiting;
  waiting.swap(waiting_);
  const RoomState* room = client_.room();
  for (Pending& p : waiting) {
    if (!room || !room->objects.count(p.object.id)) continue;
    if (sceneFor(p.scene)) buildCopy(p.object);
    else waiting_.push_back(std::move(p));
  }
}

void RoomNetwork::buildCopy(const ObjectInfo& object) {
  done_.insert(object.id);
  const Pose& pose = object.pose;
  GameObject* built = engine_.scene()->instantiate(object.templateName, {pose.x, pose.y, 0}, {0, 0, pose.angle});
  if (!built) return;
  NetworkedView& view = viewOn(*built);
  view.bind(this, object.id, object.owner, object.owner == client_.actor(), object.templateName);
  views_[object.id] = &view;
}

void RoomNetwork::removeCopies(bool all) {
  for (auto it = views_.begin(); it != views_.end();) {
    NetworkedView* view = it->second;
    if (!all && view->isMine()) {
      ++it;
      continue;
    }
    view->detachNetwork();
    if (!view->isMine()) view->gameObject().destroy();
    it = views_.erase(it);
  }
}

void RoomNetwork::viewGone(NetworkedView& view) {
  for (Outgoing& o : outgoing_)
    if (o.view == &view) o.view = nullptr;
  const std::uint32_t id = view.objectId();
  auto it = views_.find(id);
  if (id == 0 || it == views_.end() || it->second != &view) return;
  views_.erase(it);
  // The owner's object leaves the room with it; a copy going (its scene unloaded) is this device's
  // business only.
  const RoomState* room = client_.room();
  if (view.isMine() && room && room->objects.count(id)) client_.removeObject(id);
}

void RoomNetwork::sendRpc(NetworkedView& view, const std::string& method, const std::vector<Value>& arguments) {
  if (view.objectId() != 0 && client_.room()) {
    client_.call(view.objectId(), method, arguments);  // runs here at once through onRemoteCall
    return;
  }
  view.runRpc(method, {client_.actor(), client_.nickname(), arguments});
  for (Outgoing& o : outgoing_)
    if (o.view == &view) o.calls.push_back({method, arguments});
}

// ---- what the client reports --------------------------------------------------------------------------

void RoomNetwork::rejoin(const std::string& nickname, const RejoinToken& token) {
  forgetRoom();
  adoptOwn_ = true;
  client_.rejoin(nickname, token);
}

void RoomNetwork::onConnected() {
  tellListeners([&](RoomListener& l) { l.onConnected(); });
}

void RoomNetwork::onDisconnected(Reason reason, const std::string& text) {
  // A dropped connection may come back as the same player; until then the copies stand still. A
  // player the service sent away with a reason has no place to come back to.
  if (!client_.canRejoin() || reason != Reason::None) forgetRoom();
  tellListeners([&](RoomListener& l) { l.onDisconnected(reason, text); });
}

void RoomNetwork::onRefused(MessageType request, Reason reason, const std::string& text) {
  lastRefusal_ = text;
  if (request == MessageType::CreateObject && !outgoing_.empty()) {
    // Answers come in the order of the requests, so the oldest unconfirmed object is the refused one.
    Outgoing refused = std::move(outgoing_.front());
    outgoing_.erase(outgoing_.begin());
    if (refused.view) {
      log::warning("rooms: the service refused the networked object " + refused.view->templateName() + ": " + text);
      refused.view->detachNetwork();
    }
  }
  if (request == MessageType::Rejoin) {
    adoptOwn_ = false;
    forgetRoom();
  }
  tellListeners([&](RoomListener& l) { l.onRefused(request, reason, text); });
}

void RoomNetwork::onRoomList(const RoomList& list) {
  tellListeners([&](RoomListener& l) { l.onRoomList(list); });
}

void RoomNetwork::onJoinedRoom(bool rejoined) {
  justJoined_ = true;
  const RoomState* room = client_.room();
  if (!rejoined) forgetRoom();
  // Back in the room: copies of objects that went meanwhile go too, new ones are built.
  for (auto it = views_.begin(); it != views_.end();) {
    if (room->objects.count(it->first)) {
      ++it;
      continue;
    }
    it->second->detachNetwork();
    if (!it->second->isMine()) it->second->gameObject().destroy();
    it = views_.erase(it);
  }
  // A game started anew takes its own objects back as they are in the room; a running one still has
  // its own, and those it no longer has were destroyed meanwhile.
  const bool adopt = rejoined && adoptOwn_;
  adoptOwn_ = false;
  for (const auto& [id, object] : room->objects)
    if (adopt || object.owner != client_.actor()) announce(object);
  if (rejoined && !adopt) reclaimOwnObjects();
  tellListeners([&](RoomListener& l) { l.onJoinedRoom(rejoined); });
}

// Back after a drop: own objects the service still has but this device no longer does (destroyed
// while away) leave the room, and the ones that were never confirmed are asked for again, from where
// they are now (the first request or its answer may have been lost with the connection).
void RoomNetwork::reclaimOwnObjects() {
  for (const auto& [id, object] : client_.room()->objects)
    if (object.owner == client_.actor() && !views_.count(id)) client_.removeObject(id);
  std::erase_if(outgoing_, [](const Outgoing& o) { return o.view == nullptr; });
  for (Outgoing& o : outgoing_) {
    const GameObject& object = o.view->gameObject();
    const Vec3 p = object.position();
    o.ref = client_.createObject(o.view->templateName(), Pose{p.x, p.y, object.rotationZ()});
  }
}

// Out of the room for good: copies go, own objects stay here as plain objects.
void RoomNetwork::forgetRoom() {
  removeCopies(true);
  for (Outgoing& o : outgoing_)
    if (o.view) o.view->detachNetwork();
  outgoing_.clear();
  waiting_.clear();
  done_.clear();
}

void RoomNetwork::onLeftRoom() {
  forgetRoom();
  tellListeners([&](RoomListener& l) { l.onLeftRoom(); });
}

void RoomNetwork::onPlayerEntered(const RoomPlayer& player) {
  tellListeners([&](RoomListener& l) { l.onPlayerEntered(player); });
}

void RoomNetwork::onPlayerLeft(std::uint32_t actor) {
  tellListeners([&](RoomListener& l) { l.onPlayerLeft(actor); });
}

void RoomNetwork::onPlayerActivity(std::uint32_t actor, bool active) {
  tellListeners([&](RoomListener& l) { l.onPlayerActivity(actor, active); });
}

void RoomNetwork::onMasterChanged(std::uint32_t actor) {
  tellListeners([&](RoomListener& l) { l.onMasterChanged(actor); });
}

void RoomNetwork::onPropertiesChanged(std::uint32_t actor, const Properties& changed) {
  tellListeners([&](RoomListener& l) { l.onPropertiesChanged(actor, changed); });
}

void RoomNetwork::onScoreChanged(std::uint32_t actor, std::int32_t score) {
  tellListeners([&](RoomListener& l) { l.onScoreChanged(actor, score); });
}

void RoomNetwork::onNicknameChanged(std::uint32_t actor, const std::string& nickname) {
  tellListeners([&](RoomListener& l) { l.onNicknameChanged(actor, nickname); });
}

void RoomNetwork::onSceneLoad(const std::string& name) {
  if (syncScene_) {
    // On joining, a device already in the room's scene stays in it; a load by the master always loads.
    Scene* scene = engine_.scene();
    const bool alreadyThere = justJoined_ && !loading_ && scene && scene->name() == name;
    if (!alreadyThere && engine_.loadScene(name)) loading_ = name;
  }
  tellListeners([&](RoomListener& l) { l.onSceneLoad(name); });
}

void RoomNetwork::onRoomSettingsChanged(bool open, bool visible) {
  tellListeners([&](RoomListener& l) { l.onRoomSettingsChanged(open, visible); });
}

void RoomNetwork::onCountdownStarted(std::uint64_t startMs) {
  tellListeners([&](RoomListener& l) { l.onCountdownStarted(startMs); });
}

void RoomNetwork::onObjectCreated(const ObjectInfo& object, std::uint32_t ref) {
  if (ref != 0) {
    auto it = std::find_if(outgoing_.begin(), outgoing_.end(), [&](const Outgoing& o) { return o.ref == ref; });
    if (it != outgoing_.end()) {
      Outgoing confirmed = std::move(*it);
      outgoing_.erase(it);
      done_.insert(object.id);
      if (confirmed.view) {
        confirmed.view->confirm(object.id);
        views_[object.id] = confirmed.view;
        // Calls made before the service knew the object have run here already.
        for (const QueuedCall& c : confirmed.calls) client_.call(object.id, c.method, c.arguments, false);
      } else {
        client_.removeObject(object.id);  // gone here before the service had it
      }
    }
  } else if (object.owner != client_.actor()) {
    announce(object);
  }
  tellListeners([&](RoomListener& l) { l.onObjectCreated(object, ref); });
}

void RoomNetwork::onObjectRemoved(std::uint32_t id) {
  std::erase_if(waiting_, [id](const Pending& p) { return p.object.id == id; });
  if (auto it = views_.find(id); it != views_.end()) {
    NetworkedView* view = it->second;
    views_.erase(it);
    view->detachNetwork();
    if (!view->isMine()) view->gameObject().destroy();
  }
  tellListeners([&](RoomListener& l) { l.onObjectRemoved(id); });
}

void RoomNetwork::onStream(std::uint32_t id, std::uint32_t owner, std::span<const std::uint8_t> record) {
  NetworkedView* view = this->view(id);
  if (view && !view->isMine()) {
    splitRecord(record, values_);  // a malformed tail leaves fewer values, which then do not fit
    std::span<const Value> values(values_);
    StreamInfo info{view, owner, serviceTime()};
    if (!values.empty() && std::holds_alternative<std::int32_t>(values.front())) {
      info.sentTime = sentTimeOf(std::get<std::int32_t>(values.front()), client_.serverTimeMs());
      values = values.subspan(1);
    }
    view->readRecord(values, info);
  }
  tellListeners([&](RoomListener& l) { l.onStream(id, owner, record); });
}

void RoomNetwork::onRemoteCall(std::uint32_t id, std::uint32_t sender, const std::string& method,
                               const std::vector<Value>& arguments) {
  if (NetworkedView* view = this->view(id)) view->runRpc(method, {sender, client_.nicknameOf(sender), arguments});
  tellListeners([&](RoomListener& l) { l.onRemoteCall(id, sender, method, arguments); });
}

}  // namespace mopo::net::rooms

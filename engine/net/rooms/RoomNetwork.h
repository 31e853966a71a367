#pragma once
// The one room session of a game run: the RoomClient, pumped in the input phase of every frame, its
// events fanned out to any number of listeners, and the room's networked objects in the scene.
// The runtime provides it in the engine's services:
//
//   auto* rooms = engine().services().get<net::rooms::RoomNetwork>();
//   rooms->addListener(this);                 // in start(); removeListener(this) when it goes
//   rooms->client().connect("Sami");          // plain operations: lobby, rooms, properties, score...
//   rooms->setAutomaticallySyncScene(true);   // the master's loadScene("online") loads it here too
//   GameObject* bike = rooms->instantiate("mopo3", {x, y, 0}, {0, 0, 0});   // scene 3, own bike
//
// Networked objects: instantiate() builds the template here at once, owned by this player, with a
// NetworkedView, and asks the service for the object; every other member (and anyone who joins later)
// builds the same template at that pose when the service announces it. An object belongs to the
// room's scene at the time it is announced: it waits until this device has loaded a scene of that
// name, and is built once, in the first such scene. Copies are removed when the service removes the
// object (its owner left, or removed it); the owner's object is removed from the room when the owner
// destroys it or its scene goes.
//
// Listeners hear every event after RoomNetwork has handled it (a created copy exists, a removed one is
// on its way out at the end of the frame). Adding and removing listeners is safe from inside a
// handler: a listener removed there hears nothing more, one added there hears the next event. A
// listener that is a component (or anything Tracked) is dropped by itself once it is destroyed, also
// when its scene goes without calling onDestroy; anything else must remove itself before it goes.
// Nobody else may call client().setListener().
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/net/rooms/RoomClient.h"

namespace mopo {
class Engine;
class GameObject;
class Scene;
}  // namespace mopo

namespace mopo::net::rooms {

class NetworkedView;

class RoomNetwork : private RoomListener {
 public:
  // Pumps the client in the input phase of every frame and sends the owners' records at the end of it.
  RoomNetwork(Engine& engine, RoomClientSettings settings);
  ~RoomNetwork() override;
  RoomNetwork(const RoomNetwork&) = delete;
  RoomNetwork& operator=(const RoomNetwork&) = delete;

  RoomClient& client() { return client_; }
  const RoomClient& client() const { return client_; }

  void addListener(RoomListener* listener);
  void removeListener(RoomListener* listener);
  std::size_t listenerCount() const;  // the live ones

  // When on, a scene load by the master (onSceneLoad, also the room's scene on joining) loads that
  // scene by name here, at the end of the frame. Off by default.
  void setAutomaticallySyncScene(bool on) { syncScene_ = on; }
  bool automaticallySyncScene() const { return syncScene_; }

  // A networked object of this player: the template built at once in the current scene (null and a
  // warning without a scene, a template of that name or a room), and asked of the service.
  GameObject* instantiate(const std::string& templateName, Vec3 position, Vec3 eulerDegrees = {});
  // The object's view on this device, or null (not built here, or gone).
  NetworkedView* view(std::uint32_t objectId) const;

  // What the input phase of a frame does: builds the objects whose scene has loaded, then pumps the
  // client. Scripts that wait for answers between frames call it; nothing else needs to.
  void pump() { beginFrame(); }

  // Seconds of service time, the clock streams are stamped with.
  double serviceTime() const;
  // True while an operation of this client is still waiting for the service's answer (connecting, a
  // room or lobby request, an object not yet confirmed). Scripts and tests pump until it is false.
  bool busy() const;

  // The service's text for the last refused request, "" before any.
  const std::string& lastRefusal() const { return lastRefusal_; }

  // Back in the room of an earlier run of the game (the nickname and token it kept): this player's
  // objects in the room are built here as its own once their scene has loaded, the others' as copies.
  void rejoin(const std::string& nickname, const RejoinToken& token);

  // The room's players in actor order (empty outside a room), the local one's nickname.
  std::vector<RoomPlayer> players() const;
  const std::string& nickname() const { return client_.nickname(); }

  // ---- for NetworkedView ----
  void viewGone(NetworkedView& view);
  void sendRpc(NetworkedView& view, const std::string& method, const std::vector<Value>& arguments);

 private:
  struct Pending {
    ObjectInfo object;
    std::string scene;
  };
  struct QueuedCall {
    std::string method;
    std::vector<Value> arguments;
  };
  // An own object the service has not confirmed yet, with the calls made on it meanwhile.
  struct Outgoing {
    std::uint32_t ref;
    NetworkedView* view;  // null once the object is gone here
    std::vector<QueuedCall> calls;
  };

  // RoomListener
  void onConnected() override;
  void onDisconnected(Reason reason, const std::string& text) override;
  void onRefused(MessageType request, Reason reason, const std::string& text) override;
  void onRoomList(const RoomList& list) override;
  void onJoinedRoom(bool rejoined) override;
  void onLeftRoom() override;
  void onPlayerEntered(const RoomPlayer& player) override;
  void onPlayerLeft(std::uint32_t actor) override;
  void onPlayerActivity(std::uint32_t actor, bool active) override;
  void onMasterChanged(std::uint32_t actor) override;
  void onPropertiesChanged(std::uint32_t actor, const Properties& changed) override;
  void onScoreChanged(std::uint32_t actor, std::int32_t score) override;
  void onNicknameChanged(std::uint32_t actor, const std::string& nickname) override;
  void onSceneLoad(const std::string& name) override;
  void onRoomSettingsChanged(bool open, bool visible) override;
  void onCountdownStarted(std::uint64_t startMs) override;
  void onObjectCreated(const ObjectInfo& object, std::uint32_t ref) override;
  void onObjectRemoved(std::uint32_t id) override;
  void onStream(std::uint32_t id, std::uint32_t owner, std::span<const std::uint8_t> record) override;
  void onRemoteCall(std::uint32_t id, std::uint32_t sender, const std::string& method,
                    const std::vector<Value>& arguments) override;

  template <class F>
  void tellListeners(F&& f);
  void beginFrame();
  void sendRecords();
  // The scene copies are built in now, or null while none is (or one is about to replace it).
  Scene* sceneFor(const std::string& name) const;
  void announce(const ObjectInfo& object);
  void buildWaiting();
  void buildCopy(const ObjectInfo& object);
  void removeCopies(bool all);
  void forgetRoom();
  void reclaimOwnObjects();

  Engine& engine_;
  RoomClient client_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  struct Listener {
    RoomListener* listener;
    std::weak_ptr<void> alive;  // empty, and never expiring, for a listener that is not Tracked
    bool tracked;
    bool live() const { return listener && (!tracked || !alive.expired()); }
  };
  std::vector<Listener> listeners_;
  int dispatching_ = 0;
  bool syncScene_ = false;
  bool adoptOwn_ = false;                          // a rejoin from a saved token takes own objects back
  bool justJoined_ = false;                        // the room's scene on joining is on its way
  std::optional<std::string> loading_;             // a scene this network asked the engine to load
  int seenSceneLoads_ = -1;
  std::map<std::uint32_t, NetworkedView*> views_;  // by object id: the objects built on this device
  std::vector<Outgoing> outgoing_;                 // oldest first, as the service answers them
  std::vector<Pending> waiting_;                   // announced, waiting for their scene
  std::set<std::uint32_t> done_;                   // built here once; never built again
  std::string lastRefusal_;
  std::vector<Value> values_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace mopo::net::rooms

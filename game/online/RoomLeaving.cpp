#include "game/online/RoomLeaving.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/net/rooms/NetworkedView.h"
#include "engine/net/rooms/RoomNetwork.h"
#include "game/online/RaceRejoin.h"
#include "game/profile/ProfileStore.h"

namespace mopo {
namespace {

// Left on purpose: a game started again does not come back.
void giveUpSeat(Engine& engine) {
  if (auto* profile = engine.services().get<ProfileStore>()) online::clearRaceSeat(*profile);
}

}  // namespace

void leaveOnlineRoom(Engine& engine, Scene& scene) {
  auto* rooms = engine.services().get<net::rooms::RoomNetwork>();
  if (!rooms) return;
  giveUpSeat(engine);
  // Gathered first: destroying may change the scene's component list.
  std::vector<GameObject*> own;
  for (Component* c : scene.components())
    if (auto* view = dynamic_cast<net::rooms::NetworkedView*>(c); view && view->isMine())
      own.push_back(&view->gameObject());
  for (GameObject* o : own) o->destroy();
  // Away after a drop there is no room to leave: the place is given up instead of won back.
  if (!rooms->client().room()) return rooms->client().disconnect();
  rooms->client().leaveRoom();
}

void disconnectFromRooms(Engine& engine) {
  giveUpSeat(engine);
  if (auto* rooms = engine.services().get<net::rooms::RoomNetwork>()) rooms->client().disconnect();
}

}  // namespace mopo

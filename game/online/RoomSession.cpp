#include "game/online/RoomSession.h"

#include <variant>

#include "engine/core/Engine.h"

namespace mopo::online {

net::rooms::RoomClient* roomClient(Engine& engine) { return engine.services().get<net::rooms::RoomClient>(); }

void listenToRooms(Engine& engine, net::rooms::RoomListener* listener) {
  if (auto* client = roomClient(engine)) client->setListener(listener);
}

void stopListeningToRooms(Engine& engine, net::rooms::RoomListener* listener) {
  (void)listener;
  if (auto* client = roomClient(engine)) client->setListener(nullptr);
}

void followMasterScenes(Engine&) {}

bool boolProperty(const net::rooms::RoomPlayer& player, const char* key) {
  const net::rooms::Value* v = player.property(key);
  const bool* b = v ? std::get_if<bool>(v) : nullptr;
  return b && *b;
}

}  // namespace mopo::online

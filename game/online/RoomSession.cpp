/*
 * Looks the room network up in the engine's services on each call and keeps no pointer to it, so
 * callers need no setup of their own.
 */
#include "game/online/RoomSession.h"

#include <variant>

#include "engine/core/Engine.h"
#include "engine/net/rooms/RoomNetwork.h"

namespace mopo::online {
namespace {

net::rooms::RoomNetwork* session(Engine& engine) { return engine.services().get<net::rooms::RoomNetwork>(); }

}  // namespace

net::rooms::RoomClient* roomClient(Engine& engine) {
  net::rooms::RoomNetwork* rooms = session(engine);
  return rooms ? &rooms->client() : nullptr;
}

// Without a network the listener is dropped, not queued: one registered later will not know it.
void listenToRooms(Engine& engine, net::rooms::RoomListener* listener) {
  if (auto* rooms = session(engine)) rooms->addListener(listener);
}

void stopListeningToRooms(Engine& engine, net::rooms::RoomListener* listener) {
  if (auto* rooms = session(engine)) rooms->removeListener(listener);
}

void followMasterScenes(Engine& engine) {
  if (auto* rooms = session(engine)) rooms->setAutomaticallySyncScene(true);
}

bool boolProperty(const net::rooms::RoomPlayer& player, const char* key) {
  const net::rooms::Value* v = player.property(key);
  // get_if answers null on a type mismatch where std::get would throw, so a value of another kind
  // is never converted.
  const bool* b = v ? std::get_if<bool>(v) : nullptr;
  return b && *b;
}

}  // namespace mopo::online

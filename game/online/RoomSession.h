#pragma once
// Where the lobby's and the race's components reach the room service: the engine's room session, its
// client and the fan-out of its events.
#include "engine/net/rooms/RoomClient.h"

namespace mopo {

class Engine;

namespace online {

// The room client of the running game, or null when the game has none.
net::rooms::RoomClient* roomClient(Engine& engine);
// Adds or removes a listener of the session's events (each listener hears every event).
void listenToRooms(Engine& engine, net::rooms::RoomListener* listener);
void stopListeningToRooms(Engine& engine, net::rooms::RoomListener* listener);
// Scene loads of the room's master are followed by every member.
void followMasterScenes(Engine& engine);

// A player property as a bool: false when it is absent or of another kind.
bool boolProperty(const net::rooms::RoomPlayer& player, const char* key);

}  // namespace online
}  // namespace mopo

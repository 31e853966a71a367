#pragma once
// Leaving an online room from a menu: every networked object this player owns goes first, then the
// room is left. Without a room network nothing happens; while a dropped connection is away, the place
// is given up (no rejoin follows). Either way the place kept in the profile goes too.
namespace mopo {

class Engine;
class Scene;

void leaveOnlineRoom(Engine& engine, Scene& scene);
// Closes the connection to the room service, if there is one, and forgets the place kept in the profile.
void disconnectFromRooms(Engine& engine);

}  // namespace mopo

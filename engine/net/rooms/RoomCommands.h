#pragma once
// Script commands for the room session, so headless runs (and tests of the lobby and the race) can
// meet in rooms without pressing through the lobby:
//   rooms                  the session: connection, the service's address, nickname, the last refusal,
//                          and in a room its name, this actor, the master, the scene, the players
//                          (actor, nickname, active, score) and how many objects it has
//   rooms-connect NICKNAME connects to the configured room service
//   rooms-create NAME [MAX] creates and joins a room (2..16 players, default 16; keep time 10 s)
//   rooms-join NAME        joins a room by name ("rooms-join *" joins a random open one)
//   rooms-leave            leaves the room
//   wait-rooms             waits, with game time standing still, until every request has its answer
//                          (the connection, lobby and room requests, property and score changes, own
//                          objects), handling what arrives as a frame's first phase would; an error
//                          after 30 s
// A request's outcome shows once it has been answered: "rooms-create x2t-Fast", "wait-rooms", "rooms".
namespace mopo {
class ScriptRunner;
}

namespace mopo::net::rooms {

class RoomNetwork;

void addRoomCommands(ScriptRunner& runner, RoomNetwork& rooms);

}  // namespace mopo::net::rooms

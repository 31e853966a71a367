/*
 * Registers script commands that drive a room session and print its state as JSON. The request
 * commands check their arguments, pass the call to the RoomClient inside RoomNetwork and return
 * without waiting for an answer. A script therefore follows them with the waiting command, which
 * pumps until nothing is pending, and then prints the session to see the outcome. The commands
 * hold a reference to the RoomNetwork, so it has to outlive their use.
 */
#include "engine/net/rooms/RoomCommands.h"

#include <chrono>
#include <thread>

#include "engine/net/rooms/RoomNetwork.h"
#include "engine/script/ScriptRunner.h"

namespace mopo::net::rooms {
namespace {

using Args = std::vector<std::string>;

nlohmann::json describe(const RoomNetwork& rooms) {
  const RoomClient& client = rooms.client();
  nlohmann::json out = {{"rooms", client.connected() ? "connected" : client.connecting() ? "connecting" : "offline"},
                        {"service", client.settings().host + ":" + std::to_string(client.settings().port)},
                        {"nickname", client.nickname()}};
  if (!rooms.lastRefusal().empty()) out["refused"] = rooms.lastRefusal();
  // room() is null outside a room, and also after a drop while the client still holds its old
  // copy, so these fields are then left out.
  if (const RoomState* room = client.room()) {
    nlohmann::json players = nlohmann::json::array();
    for (const RoomPlayer& p : room->players)
      players.push_back({{"actor", p.actor}, {"nickname", p.nickname}, {"active", p.active}, {"score", p.score}});
    out["room"] = room->name;
    out["actor"] = client.actor();
    out["master"] = room->master;
    out["scene"] = room->scene;
    out["players"] = players;
    out["objects"] = room->objects.size();
  }
  return out;
}

// The command blocks its caller, so it pumps by hand to have answers read meanwhile. "done" means
// that nothing is pending, not that the requests succeeded: a refusal ends a wait as well.
void waitForAnswers(ScriptRunner& r, RoomNetwork& rooms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (rooms.busy()) {
    if (std::chrono::steady_clock::now() > until) return r.error("room requests still unanswered after 30 s");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    rooms.pump();
  }
  r.print({{"wait-rooms", "done"}});
}

}  // namespace

void addRoomCommands(ScriptRunner& runner, RoomNetwork& rooms) {
  runner.addCommand("rooms", [&rooms](ScriptRunner& r, const Args& args) {
    if (!args.empty()) return r.error("usage: rooms");
    r.print(describe(rooms));
  });
  runner.addCommand("rooms-connect", [&rooms](ScriptRunner& r, const Args& args) {
    if (args.size() != 1) return r.error("usage: rooms-connect NICKNAME");
    rooms.client().connect(args[0]);
  });
  runner.addCommand("rooms-create", [&rooms](ScriptRunner& r, const Args& args) {
    if (args.empty() || args.size() > 2) return r.error("usage: rooms-create NAME [MAX]");
    int max = 16;
    if (args.size() == 2) {
      try {
        max = std::stoi(args[1]);
      } catch (const std::exception&) {
        // Text that is no number, or one too large for an int, becomes 0, which the range check
        // turns down just as it does 1 or 17.
        max = 0;
      }
      if (max < 2 || max > 16) return r.error("rooms-create: MAX is 2..16");
    }
    rooms.client().createRoom({args[0], static_cast<std::uint8_t>(max), 10000, true, true});
  });
  runner.addCommand("rooms-join", [&rooms](ScriptRunner& r, const Args& args) {
    if (args.size() != 1) return r.error("usage: rooms-join NAME|*");
    if (args[0] == "*") rooms.client().joinRandomRoom();
    else rooms.client().joinRoom(args[0]);
  });
  runner.addCommand("rooms-leave", [&rooms](ScriptRunner& r, const Args& args) {
    if (!args.empty()) return r.error("usage: rooms-leave");
    rooms.client().leaveRoom();
  });
  runner.addCommand("wait-rooms", [&rooms](ScriptRunner& r, const Args& args) {
    if (!args.empty()) return r.error("usage: wait-rooms");
    waitForAnswers(r, rooms);
  });
}

}  // namespace mopo::net::rooms

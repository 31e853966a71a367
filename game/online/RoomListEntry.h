#pragma once
// One row of the lobby's room list: the room's name without its track prefix, "players / maximum",
// the track's picture on child 0 and a button that joins the room.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

namespace ui {
class Text;
}

class RoomListEntry : public Component {
  MOPO_COMPONENT(RoomListEntry)
 public:
  Ref<ui::Text> RoomNameText;     // scene value
  Ref<ui::Text> RoomPlayersText;  // scene value
  std::string roomName;

  void Initialize(const std::string& name, int currentPlayers, int maxPlayers);
  // Bound to the row's join button: leaves the room listing first when the device is in it.
  void OnJoinRoomButtonClicked();
};

}  // namespace mopo

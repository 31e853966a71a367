/*
 * Fills one row of the room list and joins its room on a click, so Initialize has to run before
 * the button has a room to name.
 */
#include "game/online/RoomListEntry.h"

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/online/LobbyMainPanel.h"
#include "game/online/LobbyRules.h"
#include "game/online/RoomSession.h"

namespace mopo {

const TypeInfo& RoomListEntry::staticType() {
  static const TypeInfo t = TypeBuilder<RoomListEntry>("RoomListEntry")
                                .op("OnJoinRoomButtonClicked", &RoomListEntry::OnJoinRoomButtonClicked)
                                .field("roomName", &RoomListEntry::roomName)
                                .build();
  return t;
}

void RoomListEntry::Initialize(const std::string& name, int currentPlayers, int maxPlayers) {
  // The full name is kept for joinRoom; the label gets only the shortened form, which would not
  // name the room.
  roomName = name;
  if (RoomNameText) RoomNameText->text = online::shownRoomName(name);
  if (RoomPlayersText) RoomPlayersText->text = std::to_string(currentPlayers) + " / " + std::to_string(maxPlayers);
}

void RoomListEntry::OnJoinRoomButtonClicked() {
  net::rooms::RoomClient* rooms = online::roomClient(engine());
  if (!rooms) return;
  // The lobby is left before the join is requested, and the panel above is told directly. A row
  // with no such panel above it still joins.
  if (rooms->inLobby()) {
    rooms->leaveLobby();
    if (auto* lobby = gameObject().getComponentInParent<LobbyMainPanel>()) lobby->OnLeftLobby();
  }
  rooms->joinRoom(roomName);
}

}  // namespace mopo

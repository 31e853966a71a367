/*
 * Gathers the type descriptions of the lobby's panel and its two row components into one list,
 * built on the first call and shared by reference afterwards.
 */
#include "game/online/LobbyComponents.h"

#include "game/online/LobbyMainPanel.h"
#include "game/online/PlayerListEntry.h"
#include "game/online/RoomListEntry.h"

namespace mopo {

const std::vector<const TypeInfo*>& lobbyComponentTypes() {
  static const std::vector<const TypeInfo*> types = {
      &LobbyMainPanel::staticType(),
      &RoomListEntry::staticType(),
      &PlayerListEntry::staticType(),
  };
  return types;
}

}  // namespace mopo

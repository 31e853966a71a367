/*
 * Ties one row to one actor number: Initialize stores it, and isLocal compares it with the
 * client's own actor to decide whether the row may publish. Initialize therefore has to run before
 * start, which makes that choice for the button and the first properties. Later presses flip the
 * row, then send the new state to the room.
 */
#include "game/online/PlayerListEntry.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/online/LobbyMainPanel.h"
#include "game/online/LobbyNames.h"
#include "game/online/RoomSession.h"

namespace mopo {

const TypeInfo& PlayerListEntry::staticType() {
  static const TypeInfo t = TypeBuilder<PlayerListEntry>("PlayerListEntry")
                                .op("OnReadyButtonClicked", &PlayerListEntry::OnReadyButtonClicked)
                                .field("ownerId", &PlayerListEntry::ownerId)
                                .field("isPlayerReady", &PlayerListEntry::isPlayerReady)
                                .build();
  return t;
}

// False without a client or a room, so start may use both unchecked after a true result.
bool PlayerListEntry::isLocal() const {
  const net::rooms::RoomClient* rooms = online::roomClient(engine());
  return rooms && rooms->room() && rooms->actor() == static_cast<std::uint32_t>(ownerId);
}

void PlayerListEntry::start() {
  if (!isLocal()) {
    if (PlayerReadyButton) PlayerReadyButton->setActive(false);
    return;
  }
  net::rooms::RoomClient* rooms = online::roomClient(engine());
  if (PlayerReadyButton) PlayerReadyButton->setActive(true);
  // Back in the room after the game was started again: the ready state is what the room kept, and the
  // row already shows it.
  const net::rooms::RoomPlayer* me = rooms->room()->player(rooms->actor());
  // Only the property's presence counts: a kept false also returns here, leaving lives and score
  // as they were.
  if (me && me->property(lobbynames::IsPlayerReady)) return;
  rooms->setProperties({{lobbynames::IsPlayerReady, net::rooms::Value{false}},
                        {lobbynames::PlayerLives, net::rooms::Value{std::int32_t{3}}}});
  rooms->setScore(0);
}

void PlayerListEntry::Initialize(int playerId, const std::string& playerName) {
  ownerId = playerId;
  if (PlayerNameText) PlayerNameText->text = playerName;
}

// Changes this row only; publishing is left to the caller.
void PlayerListEntry::SetPlayerReady(bool playerReady) {
  isPlayerReady = playerReady;
  if (PlayerReadyButtonText) PlayerReadyButtonText->text = playerReady ? "Ready!" : "Ready?\nPress me!";
  if (PlayerReadyImage) PlayerReadyImage->setActive(playerReady);
}

void PlayerListEntry::OnReadyButtonClicked() {
  net::rooms::RoomClient* rooms = online::roomClient(engine());
  if (!rooms || !isLocal()) return;
  // Flips first, because the member is what gets sent: from false, true goes out.
  SetPlayerReady(!isPlayerReady);
  rooms->setProperties({{lobbynames::IsPlayerReady, net::rooms::Value{isPlayerReady}}});
  if (rooms->isMaster() && lobby) lobby->LocalPlayerPropertiesUpdated();
}

}  // namespace mopo

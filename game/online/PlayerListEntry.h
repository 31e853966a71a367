#pragma once
// One row of the players in the room: the nickname, the ready button with its label and the ready
// picture. The local player's row publishes the player's first properties when it starts and offers
// the button; other players' rows hide it.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

namespace ui {
class Text;
}
class LobbyMainPanel;

class PlayerListEntry : public Component {
  MOPO_COMPONENT(PlayerListEntry)
 public:
  Ref<ui::Text> PlayerNameText;         // scene value
  Ref<GameObject> PlayerReadyButton;    // scene value
  Ref<ui::Text> PlayerReadyButtonText;  // scene value: the button's label
  Ref<GameObject> PlayerReadyImage;     // scene value: shown while the player is ready
  Ref<LobbyMainPanel> lobby;            // the panel whose start button a ready press refreshes
  int ownerId = 0;                      // the player's actor number
  bool isPlayerReady = false;

  void start() override;

  void Initialize(int playerId, const std::string& playerName);
  void SetPlayerReady(bool playerReady);
  // Bound to the ready button of the local player's row.
  void OnReadyButtonClicked();

 private:
  bool isLocal() const;
};

}  // namespace mopo

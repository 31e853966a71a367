#pragma once
// The online lobby: logs in to the room service under the player's name, shows one of its six panels,
// creates a room for the chosen online track or joins one, lists the rooms and the players of the room,
// and lets the room's master start the race for everyone when all are ready.
//
// Needs from the engine's services: the ProfileStore and the room session (without one the login panel
// stays up and one warning is written).
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/net/rooms/RoomClient.h"

namespace mopo {

namespace ui {
class InputField;
class Text;
}  // namespace ui
class ProfileStore;

class LobbyMainPanel : public Component, public net::rooms::RoomListener {
  MOPO_COMPONENT(LobbyMainPanel)
 public:
  // Scene values: the six panels, exactly one active at a time.
  Ref<GameObject> LoginPanel;
  Ref<GameObject> SelectionPanel;
  Ref<GameObject> CreateRoomPanel;
  Ref<GameObject> JoinRandomRoomPanel;
  Ref<GameObject> RoomListPanel;
  Ref<GameObject> InsideRoomPanel;
  Ref<ui::InputField> RoomNameInputField;
  Ref<ui::InputField> MaxPlayersInputField;
  Ref<GameObject> huoneennimi;  // the room-name input, pre-filled at start
  Ref<GameObject> RoomListContent;
  std::string RoomListEntryTemplate;
  std::string PlayerListEntryTemplate;
  Ref<GameObject> PlayerListContent;  // where the player rows go, inside InsideRoomPanel
  Ref<GameObject> StartGameButton;
  Ref<ui::Text> LoginStatus;  // what the login panel says while it waits
  Ref<ui::Text> RoomTitle;    // the joined room's name
  std::string rata2, rata3, rata4, rata5;

  // The last room information received, by name, and the rows shown.
  std::map<std::string, net::rooms::RoomInfo> cachedRoomList;
  std::map<std::string, Ref<GameObject>> roomListEntries;
  std::map<std::uint32_t, Ref<GameObject>> playerListEntries;

  ~LobbyMainPanel() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  void OnLoginButtonClicked();
  void OnCreateRoomButtonClicked();
  void OnJoinRandomRoomButtonClicked();
  void OnRoomListButtonClicked();
  void OnBackButtonClicked();
  void OnLeaveGameButtonClicked();
  void OnStartGameButtonClicked();
  // Shows the panel of that object name and hides the five others.
  void SetActivePanel(const std::string& activePanel);
  // A ready flag changed on this device: the start button follows.
  void LocalPlayerPropertiesUpdated();

  // True when every player of the room has published "IsPlayerReady" = true.
  bool CheckPlayersReady() const;

  // ---- room service events ----
  void onConnected() override;
  void onDisconnected(net::rooms::Reason reason, const std::string& text) override;
  void onRefused(net::rooms::MessageType request, net::rooms::Reason reason, const std::string& text) override;
  void onRoomList(const net::rooms::RoomList& list) override;
  void onJoinedRoom(bool rejoined) override;
  void onLeftRoom() override;
  void onPlayerEntered(const net::rooms::RoomPlayer& player) override;
  void onPlayerLeft(std::uint32_t actor) override;
  void onMasterChanged(std::uint32_t actor) override;
  void onPropertiesChanged(std::uint32_t actor, const net::rooms::Properties& changed) override;
  void onNicknameChanged(std::uint32_t actor, const std::string& nickname) override;

  // The listing was left: the cache and its rows go.
  void OnLeftLobby();

 private:
  net::rooms::RoomClient* client() const;
  void createRoom(const std::string& name, int maxPlayers);
  void ClearRoomListView();
  void UpdateCachedRoomList(const net::rooms::RoomList& list);
  void UpdateRoomListView();
  void addPlayerRow(std::uint32_t actor, const std::string& nickname, bool ready);
  void ClearPlayerRows();
  void refreshStartButton();
  const std::string* rowPicture(int index) const;

  void stopListening();
  // The place in the room, kept in the profile so a game killed here comes back into the room.
  void keepSeat();
  void clearSeat();

  ProfileStore* profile_ = nullptr;
  // Kept from start: a scene that is discarded whole removes its components without onDestroy, and the
  // session must never call a panel that has gone.
  Engine* listeningTo_ = nullptr;
  double nextSeatAt_ = 0;  // unscaled seconds
};

}  // namespace mopo

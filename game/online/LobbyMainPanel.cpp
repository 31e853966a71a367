/*
 * Drives the lobby from two sides: button operations send requests through the RoomClient, and the
 * service's events, received as a RoomListener, switch panels and rebuild rows. The start step
 * registers the listener before it logs in, so the answers reach this panel. Joining a room fills
 * the player rows, refreshes the start button and records the seat in the profile, which update
 * then renews. Room listings pass through cachedRoomList into the rows of roomListEntries, while
 * playerListEntries is keyed by actor number. The client is looked up afresh by each method that
 * needs it and may be null.
 */
#include "game/online/LobbyMainPanel.h"

#include <cctype>
#include <variant>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/DeviceClock.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/online/LobbyNames.h"
#include "game/online/LobbyRules.h"
#include "game/online/PlayerListEntry.h"
#include "game/online/RaceRejoin.h"
#include "game/online/RoomListEntry.h"
#include "game/online/RoomSession.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"

namespace mopo {

using net::rooms::MessageType;
using net::rooms::Properties;
using net::rooms::RoomClient;

namespace {

// Size of the room made when a random join is refused; it equals the ceiling that maxPlayersFrom
// puts on typed numbers.
constexpr int kMaxRoomPlayers = 16;
constexpr double kSeatRenewSeconds = 1.0;

}  // namespace

const TypeInfo& LobbyMainPanel::staticType() {
  static const TypeInfo t = TypeBuilder<LobbyMainPanel>("LobbyMainPanel")
                                .op("OnLoginButtonClicked", &LobbyMainPanel::OnLoginButtonClicked)
                                .op("OnCreateRoomButtonClicked", &LobbyMainPanel::OnCreateRoomButtonClicked)
                                .op("OnJoinRandomRoomButtonClicked", &LobbyMainPanel::OnJoinRandomRoomButtonClicked)
                                .op("OnRoomListButtonClicked", &LobbyMainPanel::OnRoomListButtonClicked)
                                .op("OnBackButtonClicked", &LobbyMainPanel::OnBackButtonClicked)
                                .op("OnLeaveGameButtonClicked", &LobbyMainPanel::OnLeaveGameButtonClicked)
                                .op("OnStartGameButtonClicked", &LobbyMainPanel::OnStartGameButtonClicked)
                                .op("SetActivePanel", &LobbyMainPanel::SetActivePanel)
                                .op("LocalPlayerPropertiesUpdated", &LobbyMainPanel::LocalPlayerPropertiesUpdated)
                                .field("RoomListEntryTemplate", &LobbyMainPanel::RoomListEntryTemplate)
                                .field("PlayerListEntryTemplate", &LobbyMainPanel::PlayerListEntryTemplate)
                                .field("rata2", &LobbyMainPanel::rata2)
                                .field("rata3", &LobbyMainPanel::rata3)
                                .field("rata4", &LobbyMainPanel::rata4)
                                .field("rata5", &LobbyMainPanel::rata5)
                                .readonly("rooms", [](const LobbyMainPanel& p) { return int(p.cachedRoomList.size()); })
                                .readonly("players", [](const LobbyMainPanel& p) { return int(p.playerListEntries.size()); })
                                .build();
  return t;
}

RoomClient* LobbyMainPanel::client() const { return online::roomClient(engine()); }

void LobbyMainPanel::start() {
  profile_ = engine().services().get<ProfileStore>();
  // Every member follows the master into the race scene.
  online::followMasterScenes(engine());
  // Has to come before the login at the end of this method, because the outcome of connect arrives
  // only through the listener's events.
  online::listenToRooms(engine(), this);
  listeningTo_ = &engine();
  cachedRoomList.clear();
  roomListEntries.clear();
  playerListEntries.clear();
  if (huoneennimi) {
    if (auto* field = huoneennimi->getComponent<ui::InputField>())
      field->setText((profile_ ? profile_->getString(keys::myname) : std::string()) + "'s game");
  }
  OnLoginButtonClicked();
}

// In a room the place is renewed every second, as in the race.
void LobbyMainPanel::update() {
  const double now = engine().time().unscaledTime;
  if (now < nextSeatAt_) return;
  // Set before the checks below, so a panel without a room also waits a second before looking
  // again. As nextSeatAt_ begins at 0, the first update gets through at once.
  nextSeatAt_ = now + kSeatRenewSeconds;
  const RoomClient* rooms = client();
  auto* clock = engine().services().get<DeviceClock>();
  if (profile_ && clock && rooms && rooms->room()) online::touchRaceSeat(*profile_, online::deviceSeconds(clock->now()));
}

// Writes the whole seat from the client's state, where update only renews it. It does not test for
// a room itself: onJoinedRoom, its caller, has already done so.
void LobbyMainPanel::keepSeat() {
  const RoomClient* rooms = client();
  auto* clock = engine().services().get<DeviceClock>();
  if (profile_ && clock && rooms) online::keepRaceSeat(*profile_, *rooms, online::deviceSeconds(clock->now()));
}

void LobbyMainPanel::clearSeat() {
  if (profile_) online::clearRaceSeat(*profile_);
}

LobbyMainPanel::~LobbyMainPanel() { stopListening(); }

void LobbyMainPanel::onDestroy() { stopListening(); }

// Reached from both onDestroy and the destructor. Clearing listeningTo_ turns the second call into
// a no-op, and a panel that never started has nothing to undo.
void LobbyMainPanel::stopListening() {
  if (listeningTo_) online::stopListeningToRooms(*listeningTo_, this);
  listeningTo_ = nullptr;
}

// ---- operations ------------------------------------------------------------------------------------

void LobbyMainPanel::OnLoginButtonClicked() {
  const std::string name = profile_ ? profile_->getString(keys::myname) : std::string();
  std::string nickname = name;
  if (name.empty()) nickname = "noname" + std::to_string(scene().random().range(0, 9999));
  // Besides the button, start calls this too, so the client can be missing, connected, still
  // connecting or idle. While it is connecting nothing is done, since the attempt under way will
  // report through the events.
  RoomClient* rooms = client();
  if (!rooms) {
    log::warning("LobbyMainPanel: the game has no room service");
    if (LoginStatus) LoginStatus->text = "No room service";
  } else if (rooms->connected()) {
    // Back from a race on the same connection: no second login, the lobby carries on from where it is.
    if (rooms->nickname() != nickname) rooms->setNickname(nickname);
    // No connect is made on this path, so the event handlers are called directly to bring up the
    // panel that fits: the room if the player is still in one, otherwise the selection.
    if (rooms->room())
      onJoinedRoom(false);
    else
      onConnected();
  } else if (!rooms->connecting()) {
    if (LoginStatus) LoginStatus->text = "Connecting...";
    rooms->connect(nickname);
  }
  // Logged after the attempt, not instead of it: by now a player without a name has gone on as
  // "noname" and a number.
  if (name.empty()) log::error("Player Name is invalid.");
}

void LobbyMainPanel::OnCreateRoomButtonClicked() {
  const std::string text = RoomNameInputField ? RoomNameInputField->text() : std::string();
  // Without a profile the track is 0, so a typed "abc" becomes "x0t-abc". Empty text gives a
  // random name that carries no track at all, and an empty player limit becomes 2.
  const int k = profile_ ? profile_->getInt(keys::multitrackis) : 0;
  const std::string name = online::newRoomName(text, k, scene().random());
  const int maxPlayers = online::maxPlayersFrom(MaxPlayersInputField ? MaxPlayersInputField->text() : "");
  createRoom(name, maxPlayers);
}

void LobbyMainPanel::createRoom(const std::string& name, int maxPlayers) {
  RoomClient* rooms = client();
  if (!rooms) return;
  net::rooms::CreateRoom request;
  request.name = name;
  // The narrowing loses nothing: the callers pass either a result of maxPlayersFrom, which is 2 to
  // 16, or kMaxRoomPlayers.
  request.maxPlayers = static_cast<std::uint8_t>(maxPlayers);
  request.playerKeepMs = online::kPlayerKeepMs;
  request.open = true;
  request.visible = true;
  rooms->createRoom(request);
}

// This panel stays up until the service answers: onJoinedRoom replaces it, while a refusal makes
// onRefused create a room instead.
void LobbyMainPanel::OnJoinRandomRoomButtonClicked() {
  SetActivePanel(lobbynames::JoinRandomRoomPanel);
  if (RoomClient* rooms = client()) rooms->joinRandomRoom();
}

void LobbyMainPanel::OnRoomListButtonClicked() {
  RoomClient* rooms = client();
  // Joining the listing twice is avoided here. The panel opens without waiting for an answer, and
  // onRoomList fills it whenever a listing comes.
  if (rooms && !rooms->inLobby()) rooms->joinLobby();
  SetActivePanel(lobbynames::RoomListPanel);
}

void LobbyMainPanel::OnBackButtonClicked() {
  RoomClient* rooms = client();
  if (rooms && rooms->inLobby()) {
    rooms->leaveLobby();
    // OnLeftLobby is not one of the listener's events, so it is called by hand; otherwise the
    // rooms of the old listing would stay cached and shown.
    OnLeftLobby();
  }
  SetActivePanel(lobbynames::SelectionPanel);
}

// Only sends the request. The panel, the player rows and the saved seat change when onLeftRoom
// arrives.
void LobbyMainPanel::OnLeaveGameButtonClicked() {
  if (RoomClient* rooms = client()) rooms->leaveRoom();
}

void LobbyMainPanel::OnStartGameButtonClicked() {
  RoomClient* rooms = client();
  if (!rooms || !rooms->isMaster()) return;
  // The room stays open and listed, so players can still join a race under way.
  rooms->setRoomSettings(true, true);
  rooms->loadScene(lobbynames::onlineScene);
}

// Compares against the panel objects' own names, so renaming one in the scene breaks the match. A
// name that fits none hides all six, and an unset panel is skipped.
void LobbyMainPanel::SetActivePanel(const std::string& activePanel) {
  for (GameObject* panel : {LoginPanel.get(), SelectionPanel.get(), CreateRoomPanel.get(), JoinRandomRoomPanel.get(),
                            RoomListPanel.get(), InsideRoomPanel.get()})
    if (panel) panel->setActive(panel->name() == activePanel);
}

void LobbyMainPanel::LocalPlayerPropertiesUpdated() { refreshStartButton(); }

// False on a device that is not the master, whatever the flags say, which keeps the start button
// hidden there. For the master a single unready player is enough to refuse.
bool LobbyMainPanel::CheckPlayersReady() const {
  const RoomClient* rooms = client();
  const net::rooms::RoomState* room = rooms ? rooms->room() : nullptr;
  if (!room || !rooms->isMaster()) return false;
  for (const net::rooms::RoomPlayer& p : room->players)
    if (!online::boolProperty(p, lobbynames::IsPlayerReady)) return false;
  return true;
}

void LobbyMainPanel::refreshStartButton() {
  if (StartGameButton) StartGameButton->setActive(CheckPlayersReady());
}

// ---- service events --------------------------------------------------------------------------------

void LobbyMainPanel::onConnected() {
  if (LoginStatus) LoginStatus->text = "";
  SetActivePanel(lobbynames::SelectionPanel);
}

void LobbyMainPanel::onDisconnected(net::rooms::Reason, const std::string& text) {
  // A dropped line keeps the place for the keep time (a game started again comes back to it); being
  // sent away or leaving gives it up.
  const RoomClient* rooms = client();
  if (!rooms || !rooms->canRejoin()) clearSeat();
  // Nothing to show but the login panel, whose button tries again.
  if (LoginStatus) {
    // The fallback ensures there is a first character to raise: "timed out" becomes "Timed out".
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    std::string said = text.empty() ? "cannot reach the room service" : text;
    said[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(said[0])));
    LoginStatus->text = said;
  }
  OnLeftLobby();
  ClearPlayerRows();
  SetActivePanel(lobbynames::LoginPanel);
}

void LobbyMainPanel::onRefused(MessageType request, net::rooms::Reason, const std::string& text) {
  // A failed random join falls back to creating a room. If that is refused too, it comes back here
  // as CreateRoom and ends at the selection panel, so the two cannot chase each other.
  switch (request) {
    case MessageType::CreateRoom:
    case MessageType::JoinRoom:
      log::warning("LobbyMainPanel: " + text);
      SetActivePanel(lobbynames::SelectionPanel);
      break;
    case MessageType::JoinRandomRoom:
      createRoom(online::randomRoomName(scene().random()), kMaxRoomPlayers);
      break;
    default:
      log::warning("LobbyMainPanel: refused: " + text);
      break;
  }
}

void LobbyMainPanel::onRoomList(const net::rooms::RoomList& list) {
  // The old rows must go first: UpdateRoomListView makes a row for every cached room without
  // looking for an existing one, so skipping this would leave the earlier rows on screen beside
  // the new ones.
  ClearRoomListView();
  UpdateCachedRoomList(list);
  UpdateRoomListView();
}

void LobbyMainPanel::OnLeftLobby() {
  cachedRoomList.clear();
  ClearRoomListView();
}

// Serves a first join, a rejoin and the return from a race alike. Everything is rebuilt from the
// room's present state, so the flag that tells them apart is not used.
void LobbyMainPanel::onJoinedRoom(bool) {
  RoomClient* rooms = client();
  const net::rooms::RoomState* room = rooms ? rooms->room() : nullptr;
  if (!room) return;
  SetActivePanel(lobbynames::InsideRoomPanel);
  if (RoomTitle) RoomTitle->text = online::shownRoomName(room->name);
  // A player who joins takes on the room's track: a name with "x2t-" in it stores 2. When no track
  // is found, the player's earlier choice is left alone.
  if (const auto track = online::storedTrackOf(room->name); track && profile_)
    profile_->setInt(keys::multitrackis, *track);
  ClearPlayerRows();
  for (const net::rooms::RoomPlayer& p : room->players)
    addPlayerRow(p.actor, p.nickname, online::boolProperty(p, lobbynames::IsPlayerReady));
  refreshStartButton();
  // Sent on every join, so a true left from an earlier race does not carry over.
  rooms->setProperties({{lobbynames::PlayerLoadedLevel, net::rooms::Value{false}}});
  keepSeat();
}

void LobbyMainPanel::onLeftRoom() {
  clearSeat();
  SetActivePanel(lobbynames::SelectionPanel);
  ClearPlayerRows();
}

void LobbyMainPanel::onPlayerEntered(const net::rooms::RoomPlayer& player) {
  addPlayerRow(player.actor, player.nickname, online::boolProperty(player, lobbynames::IsPlayerReady));
  refreshStartButton();
}

void LobbyMainPanel::onPlayerLeft(std::uint32_t actor) {
  // An unknown actor is no error. The button is refreshed either way, since the one who left may
  // have been the only player not ready.
  if (auto it = playerListEntries.find(actor); it != playerListEntries.end()) {
    if (it->second) it->second->destroy();
    playerListEntries.erase(it);
  }
  refreshStartButton();
}

void LobbyMainPanel::onMasterChanged(std::uint32_t actor) {
  const RoomClient* rooms = client();
  // A device that has just become master may find everybody ready already, with no further
  // property event due that would bring the button up.
  if (rooms && rooms->actor() == actor) refreshStartButton();
}

void LobbyMainPanel::onPropertiesChanged(std::uint32_t actor, const Properties& changed) {
  for (const net::rooms::Property& p : changed) {
    if (p.key != lobbynames::IsPlayerReady) continue;
    auto it = playerListEntries.find(actor);
    if (it != playerListEntries.end() && it->second) {
      // A value that is not a bool yields null here and counts as not ready.
      const bool* ready = std::get_if<bool>(&p.value);
      if (auto* row = it->second->getComponent<PlayerListEntry>()) row->SetPlayerReady(ready && *ready);
    }
  }
  refreshStartButton();
}

void LobbyMainPanel::onNicknameChanged(std::uint32_t actor, const std::string& nickname) {
  auto it = playerListEntries.find(actor);
  if (it == playerListEntries.end() || !it->second) return;
  if (auto* row = it->second->getComponent<PlayerListEntry>(); row && row->PlayerNameText)
    row->PlayerNameText->text = nickname;
}

// ---- rows ------------------------------------------------------------------------------------------

void LobbyMainPanel::ClearRoomListView() {
  for (auto& [name, row] : roomListEntries)
    if (row) row->destroy();
  roomListEntries.clear();
}

void LobbyMainPanel::UpdateCachedRoomList(const net::rooms::RoomList& list) {
  // The listing holds every open, visible room; one missing from it is closed, hidden or gone.
  std::map<std::string, net::rooms::RoomInfo> listed;
  for (const net::rooms::RoomInfo& info : list.rooms) listed[info.name] = info;
  // With A and B cached and a listing of B and C, this drops A; the loop after it overwrites B
  // with its new figures and adds C.
  std::erase_if(cachedRoomList, [&](const auto& entry) { return !listed.count(entry.first); });
  for (auto& [name, info] : listed) cachedRoomList[name] = info;
}

// Null outside 2 to 5. rowPictureOf returns only those four numbers, which is why
// UpdateRoomListView can dereference the result unchecked; widening one means widening the other.
const std::string* LobbyMainPanel::rowPicture(int index) const {
  switch (index) {
    case 2: return &rata2;
    case 3: return &rata3;
    case 4: return &rata4;
    case 5: return &rata5;
    default: return nullptr;
  }
}

void LobbyMainPanel::UpdateRoomListView() {
  // The map is ordered by name, so rows are created in name order, however the service sorted its
  // listing.
  for (const auto& [name, info] : cachedRoomList) {
    GameObject* row = scene().instantiate(RoomListEntryTemplate, {}, {}, RoomListContent.get());
    // All rows share one template, so the first failure ends the work instead of repeating it for
    // each room.
    if (!row) return;
    row->setLocalPosition({});
    row->setLocalScale({1, 1, 1});
    if (const auto picture = online::rowPictureOf(name)) {
      // The picture is expected on the row's first child, so the order of the template's children
      // matters. Without an image there the row is still shown, with the picture it came with.
      GameObject* holder = row->child(0);
      auto* image = holder ? holder->getComponent<ui::Image>() : nullptr;
      if (image) image->setPicture(*rowPicture(*picture));
    }
    if (auto* entry = row->getComponent<RoomListEntry>()) entry->Initialize(name, info.players, info.maxPlayers);
    roomListEntries[name] = row;
  }
}

void LobbyMainPanel::addPlayerRow(std::uint32_t actor, const std::string& nickname, bool ready) {
  GameObject* parent = PlayerListContent ? PlayerListContent.get() : InsideRoomPanel.get();
  // An actor may already have a row; it is destroyed first so that the same player is not listed
  // twice.
  if (auto it = playerListEntries.find(actor); it != playerListEntries.end() && it->second) it->second->destroy();
  GameObject* row = scene().instantiate(PlayerListEntryTemplate, {}, {}, parent);
  if (!row) return;
  row->setLocalPosition({});
  row->setLocalScale({1, 1, 1});
  if (auto* entry = row->getComponent<PlayerListEntry>()) {
    // Set before the two calls below, so the row already knows its panel when its own code first
    // runs.
    entry->lobby = this;
    entry->Initialize(static_cast<int>(actor), nickname);
    entry->SetPlayerReady(ready);
  }
  playerListEntries[actor] = row;
}

void LobbyMainPanel::ClearPlayerRows() {
  for (auto& [actor, row] : playerListEntries)
    if (row) row->destroy();
  playerListEntries.clear();
}

}  // namespace mopo

#pragma once
// The lobby's objects, templates and pictures that its rules and its scene share. Every object name is
// also in `all`, which the wiring test finds in the loaded lobby.
namespace mopo::lobbynames {

inline constexpr const char* Canvas = "Canvas";
inline constexpr const char* LobbyMainPanel = "LobbyMainPanel";  // the object that carries the panel rules

// The six panels: exactly one is active at a time.
inline constexpr const char* LoginPanel = "LoginPanel";
inline constexpr const char* SelectionPanel = "SelectionPanel";
inline constexpr const char* CreateRoomPanel = "CreateRoomPanel";
inline constexpr const char* JoinRandomRoomPanel = "JoinRandomRoomPanel";
inline constexpr const char* RoomListPanel = "RoomListPanel";
inline constexpr const char* InsideRoomPanel = "InsideRoomPanel";

// Inputs, lists and buttons.
inline constexpr const char* RoomNameInputField = "RoomNameInputField";  // also `huoneennimi`
inline constexpr const char* MaxPlayersInputField = "MaxPlayersInputField";
inline constexpr const char* RoomListContent = "RoomListContent";
inline constexpr const char* PlayerListContent = "PlayerListContent";  // the player rows, inside the room
inline constexpr const char* StartGameButton = "StartGameButton";
inline constexpr const char* LoginButton = "LoginButton";
inline constexpr const char* OpenCreateRoomButton = "OpenCreateRoomButton";
inline constexpr const char* CreateRoomButton = "CreateRoomButton";
inline constexpr const char* CreateRoomBackButton = "CreateRoomBackButton";
inline constexpr const char* JoinRandomRoomButton = "JoinRandomRoomButton";
inline constexpr const char* RoomListButton = "RoomListButton";
inline constexpr const char* BackButton = "BackButton";
inline constexpr const char* LeaveGameButton = "LeaveGameButton";
inline constexpr const char* GarageButton = "GarageButton";
inline constexpr const char* LoginStatus = "LoginStatus";  // what the login panel says
inline constexpr const char* RoomTitle = "RoomTitle";      // the room's name inside it

// Row templates by resource path, and the children of a row.
inline constexpr const char* RoomListEntryTemplate = "RoomListEntry";
inline constexpr const char* PlayerListEntryTemplate = "PlayerListEntry";
inline constexpr const char* RoomNameText = "RoomNameText";
inline constexpr const char* RoomPlayersText = "RoomPlayersText";
inline constexpr const char* JoinRoomButton = "JoinRoomButton";
inline constexpr const char* PlayerNameText = "PlayerNameText";
inline constexpr const char* PlayerReadyButton = "PlayerReadyButton";
inline constexpr const char* PlayerReadyImage = "PlayerReadyImage";

// Pictures of the online tracks: `rata1` is the row template's own (track 0 and rooms without a
// track), `rata2`..`rata5` online tracks 1 to 4.
inline constexpr const char* rata1 = "rata1";
inline constexpr const char* rata2 = "rata2";
inline constexpr const char* rata3 = "rata3";
inline constexpr const char* rata4 = "rata4";
inline constexpr const char* rata5 = "rata5";

// Player properties.
inline constexpr const char* IsPlayerReady = "IsPlayerReady";
inline constexpr const char* PlayerLives = "PlayerLives";
inline constexpr const char* PlayerLoadedLevel = "PlayerLoadedLevel";

// The race scene the master loads for the room.
inline constexpr const char* onlineScene = "online";

// Objects outside the six panels, so found whichever panel is showing.
inline constexpr const char* all[] = {Canvas, LobbyMainPanel, GarageButton};

}  // namespace mopo::lobbynames

#pragma once
// Names of the online race scene (index 3, "online") that its rules and its builder share: the
// templates each rider's device creates, the tags the king race finds flags by, the notices, the chat
// and the score board. The bike's own child names are the ride's too (RideNames.h repeats them there).
namespace mopo::kingnames {

inline constexpr int kOnlineScene = 3;
inline constexpr const char* sceneName = "online";

// Each rider's three networked objects, created by RoomGameManager.
inline constexpr const char* bikeTemplatePrefix = "mopo";   // "mopo" + bike number
inline constexpr const char* flagTemplate = "omalippu";     // the record flag
inline constexpr const char* nameTagTemplate = "playerfollowonline";
inline constexpr const char* flagTag = "onlinelippu";
inline constexpr const char* nameTagTag = "onlinelippu2";
inline constexpr const char* PlayerTag = "Player";

// Scene objects.
inline constexpr const char* alkupaikka = "alkupaikka";
inline constexpr const char* Canvas = "Canvas";
inline constexpr const char* MainCamera = "Main Camera";
inline constexpr const char* RoomGameManager = "RoomGameManager";
inline constexpr const char* playerlistss = "playerlistss";  // the score board's text
inline constexpr const char* scoreboard = "scoreboard";      // the board's card, which name tags keep clear of
inline constexpr const char* mymessage = "mymessage";        // the chat line's field for laitaviesti
inline constexpr const char* InputField = "InputField";      // the chat line's field for the camera
inline constexpr const char* pausepanel = "pausepanel";
inline constexpr const char* reconnectingNotice = "reconnecting";  // shown while a dropped connection comes back
inline constexpr const char* reconnectingText = "Reconnecting...";

// Notices under "Canvas".
inline constexpr const char* newKingNotice = "coinlappunewking";
inline constexpr const char* kingAnimation = "kinganimation";
inline constexpr const char* restartNotice = "coinlappurestart";
inline constexpr const char* coinNotice = "coinlappu";

// The bike's children that the stream's reader and the own bike's start dress.
inline constexpr const char* WhellB = "WhellB";
inline constexpr const char* WheelF = "WheelF";
inline constexpr const char* putkiparent = "putkiparent";
inline constexpr const char* EngineSound = "EngineSound";
inline constexpr const char* Driver = "Driver";
inline constexpr const char* Head = "Head";
inline constexpr const char* DieCollider = "DieCollider";

// Online riders' layer: their wheels and crash sensors pass through the copies.
inline constexpr int kRiderLayer = 8;

// What the race scene must hold by name, and the templates its rules create.
inline constexpr const char* all[] = {alkupaikka, Canvas, MainCamera, RoomGameManager, playerlistss, InputField,
                                      pausepanel, "voittopanel"};
inline constexpr const char* templates[] = {flagTemplate, nameTagTemplate, newKingNotice, kingAnimation, restartNotice,
                                            coinNotice};

// The remote call that tells every other rider who won, and the room's player properties.
inline constexpr const char* kerrotulos = "kerrotulos";
inline constexpr const char* PlayerLoadedLevel = "PlayerLoadedLevel";

}  // namespace mopo::kingnames

#pragma once
// The simple race's objects and tags, written once for its scenes' builder and its rules. The rules
// find their pieces by tag ("Player" on the car, "Ground" on the track) and are handed the rest; the
// names are what scripts and tests find. The scene test finds each in the scenes that list it.
#include "game/SceneNames.h"

namespace mopo::racenames {

inline constexpr const char* MainCamera = names::MainCamera;  // carries the fade and the listener
inline constexpr const char* car = "car";
inline constexpr const char* GameMenu = "GameMenu";  // the in-race menu's operations
inline constexpr const char* MainMenu = "MainMenu";  // the main menu's operations

inline constexpr const char* PlayerTag = names::PlayerTag;
inline constexpr const char* GroundTag = names::GroundTag;

// Names and tags in every level, and in the main menu.
inline constexpr const char* level[] = {MainCamera, car, GameMenu};
inline constexpr const char* levelTags[] = {PlayerTag, GroundTag};
inline constexpr const char* menu[] = {MainCamera, MainMenu};

}  // namespace mopo::racenames

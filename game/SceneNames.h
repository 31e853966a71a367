#pragma once
// Object names that every scene of the game shares; each scene's own names are in its header
// (game/ride/RideNames.h, game/garage/GarageNames.h, game/race/RaceNames.h, game/showcase/ShowcaseNames.h).
namespace mopo::names {

inline constexpr const char* MainCamera = "Main Camera";
inline constexpr const char* Canvas = "Canvas";

}  // namespace mopo::names

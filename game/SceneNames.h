#pragma once
// Object names and tags that the game's scenes share; each scene's own names are in its header
// (game/ride/RideNames.h, game/garage/GarageNames.h, game/race/RaceNames.h, game/showcase/ShowcaseNames.h).
namespace mopo::names {

inline constexpr const char* MainCamera = "Main Camera";
inline constexpr const char* Canvas = "Canvas";

// Tags.
inline constexpr const char* PlayerTag = "Player";  // every bike's and car's body
inline constexpr const char* GroundTag = "Ground";  // track surfaces

}  // namespace mopo::names

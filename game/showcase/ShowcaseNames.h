#pragma once
// The showcase scene's objects that scripts and tests find by name; its director is handed everything
// else it drives when the scene is built. The scene test finds each of these in the loaded showcase.
#include "game/SceneNames.h"

namespace mopo::showcasenames {

inline constexpr const char* MainCamera = names::MainCamera;  // carries the screen fade
inline constexpr const char* Canvas = names::Canvas;
inline constexpr const char* Showcase = "Showcase";  // the director, its speaker and its overlay

inline constexpr const char* all[] = {MainCamera, Canvas, Showcase};

}  // namespace mopo::showcasenames

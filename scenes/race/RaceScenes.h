#pragma once
// The simple race: a main menu and three short levels of its own, reached from the garage.
namespace mopo {

class Engine;

inline constexpr int kRaceMenuScene = 4;
inline constexpr int kFirstRaceLevel = 5;
inline constexpr int kRaceLevels = 3;

// Registers the menu (scene 4, "racemenu") and the levels (scenes 5..7, "race1".."race3").
void registerRaceScenes(Engine& engine);

}  // namespace mopo

#pragma once
// Registers every scene and object template of the game with the engine.
namespace mopo {

class Engine;

void registerScenes(Engine& engine);

}  // namespace mopo

#pragma once
// Scene 2, the online lobby: the login, the room choice, the room list and the room itself, over a
// hillside at dusk; and the templates of its room and player rows.
namespace mopo {

class Engine;
class Scene;

void buildLobbyScene(Scene& scene);
void registerLobbyScene(Engine& engine);

}  // namespace mopo

#pragma once
// The online race scene (index 3, "online"): the riding scene's camera, services and HUD with the
// room's scenery track, the room component, the score board, the chat line and the online pause
// panel; and the templates each rider's device creates or shows: the record flag "omalippu", the name
// tag "playerfollowonline", the crown "kinganimation", the king notices and the floating "coinlappu".
// The bikes "mopo"+n carry their networked view, pose stream and verkkotiedot only in this scene.
namespace mopo {

class Engine;
class GameObject;
class Scene;

void buildOnlineRaceScene(Scene& scene);
// What a bike built in this scene carries besides its riding parts.
void addOnlineBikeParts(GameObject& bike);
void registerOnlineRaceScene(Engine& engine);

}  // namespace mopo

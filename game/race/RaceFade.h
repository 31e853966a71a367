#pragma once
// Small pieces the simple race's components share.
namespace mopo {

class Engine;
class FadeCamera;
class Scene;

// The scene's camera fade: the first FadeCamera on a live object, or null.
FadeCamera* sceneFade(Scene& scene);

// Forgets the level the race reached ("Level"), so it starts again from its first level, and makes
// that durable at once. The rest of the game's profile (coins, records, name) is not the race's to touch.
void resetRaceProgress(Engine& engine);

}  // namespace mopo

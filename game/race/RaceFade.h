#pragma once
// Small pieces the simple race's components share.
namespace mopo {

class Engine;
class FadeCamera;
class Scene;

// The scene's camera fade: the first FadeCamera on a live object, or null.
FadeCamera* sceneFade(Scene& scene);

// Deletes every key of the profile store and makes that durable at once.
void resetProfile(Engine& engine);

}  // namespace mopo

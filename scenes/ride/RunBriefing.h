#pragma once
// Scene content of the local riding scene, on the HUD: the start lights (a `startanim` screen image)
// that count the run in and then fade away, a short objective for the special modes that fades after a
// few seconds, and in the chase an arrow on the left edge while the police car is behind, off-screen
// or still hidden behind the brake pedal, so a new rider sees it coming.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

class Camera;
class GameObject;
class Scene;
class startanim;
namespace ui {
class Image;
class Text;
}  // namespace ui

class RunBriefing : public Component {
  MOPO_COMPONENT(RunBriefing)
 public:
  Ref<GameObject> startSign;      // carries the startanim and its image
  Ref<GameObject> objective;      // a bubble with its text; hidden when the mode has no objective
  Ref<GameObject> policeWarning;  // shown while the police car is behind and off-screen
  Ref<GameObject> hints;          // the first run's riding hints; the objective waits while they show
  Ref<GameObject> resultPanel;    // once it is up, the briefing has nothing more to say
  float objectiveHold = 3.5f;     // seconds of game time at full strength
  float fadeTime = 1.f;           // seconds of game time to fade out

  void start() override;
  void update() override;

  // The objective of a track number, empty for the ordinary tracks.
  static const char* objectiveFor(int track);

 private:
  void fadeObjective();
  void fadeStartSign();
  void watchPolice();

  bool hintsShowing() const;

  float age_ = 0;
  float objectiveAge_ = 0;  // counts only once the riding hints have gone
  float signFade_ = -1;  // seconds into the sign's fade; negative until its count is done
  bool chase_ = false;  // only the chase has a police car to look for
  bool lookedForPolice_ = false;
  Ref<GameObject> police_;
  Ref<Camera> camera_;
};

// Builds the start lights, the objective and the police warning under the HUD, with their RunBriefing.
GameObject& buildRunBriefing(Scene& scene, GameObject& canvas);

}  // namespace mopo

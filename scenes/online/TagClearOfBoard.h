#pragma once
// Scene content of the online race: keeps a name tag off the score board. A tag rides above and behind
// its bike, which in landscape brings it under the board's card at the top left, where the board
// hides it. Each frame, after the tag has followed its bike and the camera has moved, a tag whose label
// would overlap the board on screen is moved right until it clears the board's right edge.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/DrawContext.h"

namespace mopo {

class Camera;
class TextMesh;
namespace ui {
class UiElement;
}

// How far right a box must move to clear another by `margin` (0 when the two do not overlap).
float pushRightClear(Rect box, Rect obstacle, float margin);
// The world box a label of this size and text takes, centred on `at` (an estimate from the glyph count).
Rect labelBox(Vec2 at, float size, std::string_view text);

class TagClearOfBoard : public Component {
  MOPO_COMPONENT(TagClearOfBoard)
 public:
  Ref<ui::UiElement> board;  // scene value: the score board's card

  void start() override;
  void lateUpdate() override;

 private:
  Rect boardInWorld() const;

  Camera* camera_ = nullptr;
  TextMesh* label_ = nullptr;
  // Where the tag stood before the last push and where the push put it: a tag that nothing has moved
  // since is pushed from where it stood, not again from where it was pushed.
  Vec3 base_{};
  Vec3 pushedTo_{};
  bool pushed_ = false;
};

}  // namespace mopo

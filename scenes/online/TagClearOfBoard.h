#pragma once
// Scene content of the online race: keeps the riders' name tags readable. A tag rides above and behind
// its bike, which in landscape brings it under the score board's card at the top left, and bikes that
// stand together (every rider starts at the same place) put their tags on top of each other. Each
// frame, after the tags have followed their bikes, one layout places them all: in the order of their
// riders' actor numbers, a tag whose label would overlap one placed before it goes up a line at a time,
// and a tag whose label would overlap the board moves right until it clears the board's right edge.
// Tags go back to where their bikes put them as soon as nothing overlaps any more.
#include <cstdint>
#include <span>
#include <vector>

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
namespace net::rooms {
class NetworkedView;
}

// The scene object holding the tags' layout.
inline constexpr const char* kNameTagLayoutObject = "nametaglayout";

// How far right a box must move to clear another by `margin` (0 when the two do not overlap).
float pushRightClear(Rect box, Rect obstacle, float margin);
// The world box a label of this size and text takes, centred on `at` (an estimate from the glyph count).
Rect labelBox(Vec2 at, float size, std::string_view text);
// How far each label box moves, in the order given: up by whole lines (1.3 of its height) until it
// overlaps no box placed before it, and right until it clears `board` by `margin`.
std::vector<Vec2> placeLabels(std::span<const Rect> boxes, Rect board, float margin);

// On each name tag: where its bike put it this frame and the box of its label there.
class TagClearOfBoard : public Component {
  MOPO_COMPONENT(TagClearOfBoard)
 public:
  void start() override;

  bool labelled() const;
  // Where the tag stands as its bike put it, before any move of the layout.
  Vec3 standing() const;
  Rect labelBoxAt(Vec3 standing) const;
  void moveFrom(Vec3 standing, Vec2 offset);
  // The owner's actor number: tags stack in the same order on every device.
  std::uint32_t order() const;

 private:
  TextMesh* label_ = nullptr;
  net::rooms::NetworkedView* view_ = nullptr;
  // Where the tag stood before the last move and where the move put it: a tag that nothing has moved
  // since is placed from where it stood, not again from where it was moved.
  Vec3 base_{};
  Vec3 movedTo_{};
  bool moved_ = false;
};

// One per race scene: places every tag each frame.
class NameTagLayout : public Component {
  MOPO_COMPONENT(NameTagLayout)
 public:
  Ref<ui::UiElement> board;  // scene value: the score board's card

  void add(TagClearOfBoard& tag);
  void start() override;
  void lateUpdate() override;

 private:
  Rect boardInWorld() const;

  Camera* camera_ = nullptr;
  std::vector<Ref<TagClearOfBoard>> tags_;
  // Reused each frame.
  std::vector<TagClearOfBoard*> shown_;
  std::vector<Vec3> standing_;
  std::vector<Rect> boxes_;
};

}  // namespace mopo

#include "scenes/online/TagClearOfBoard.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/UiElement.h"
#include "game/online/KingRaceNames.h"

namespace mopo {
namespace {

// A bold glyph's advance is about this much of the font size; on the generous side, so the
// estimate covers wide letters.
constexpr float kGlyphAdvance = 0.7f;
constexpr float kMarginUnits = 0.2f;  // world units between the tag and the board

std::size_t glyphCount(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

float pushRightClear(Rect box, Rect obstacle, float margin) {
  const bool overlaps = box.x < obstacle.x + obstacle.w && box.x + box.w > obstacle.x &&
                        box.y < obstacle.y + obstacle.h && box.y + box.h > obstacle.y;
  return overlaps ? obstacle.x + obstacle.w + margin - box.x : 0.f;
}

Rect labelBox(Vec2 at, float size, std::string_view text) {
  const float w = kGlyphAdvance * size * static_cast<float>(glyphCount(text));
  return {at.x - w / 2, at.y - size / 2, w, size};
}

const TypeInfo& TagClearOfBoard::staticType() {
  static const TypeInfo info = TypeBuilder<TagClearOfBoard>("TagClearOfBoard").build();
  return info;
}

void TagClearOfBoard::start() {
  if (!board)
    if (GameObject* card = scene().find(Name(kingnames::scoreboard))) board = card->getComponent<ui::UiElement>();
  if (GameObject* cam = scene().find(Name(kingnames::MainCamera))) camera_ = cam->getComponent<Camera>();
  if (GameObject* text = gameObject().child(0)) label_ = text->getComponent<TextMesh>();
}

// The board's card on screen, seen through the camera in world units.
Rect TagClearOfBoard::boardInWorld() const {
  const Rect r = board->canvasRect();
  const Screen screen = screenOf(engine());
  const CanvasMapping canvas = CanvasMapping::fit(screen.width, screen.height);
  const WorldMapping world = camera_->mapping(screen);
  const Vec2 a = world.toWorld(canvas.toPixels({r.x, r.y}));
  const Vec2 b = world.toWorld(canvas.toPixels({r.x + r.w, r.y + r.h}));
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

void TagClearOfBoard::lateUpdate() {
  if (!board || !camera_ || !label_ || label_->text.empty()) return;
  Vec3 at = gameObject().position();
  if (pushed_ && at == pushedTo_) at = base_;
  const Vec3 textAt = at + label_->gameObject().localPosition();
  const float dx = pushRightClear(labelBox({textAt.x, textAt.y}, label_->size, label_->text), boardInWorld(),
                                  kMarginUnits);
  pushed_ = dx > 0;
  base_ = at;
  pushedTo_ = at + Vec3(dx, 0, 0);
  gameObject().setPosition(pushedTo_);
}

}  // namespace mopo

/*
 * Shifts name labels in world space so that they keep off the score board and, where the bounded
 * search allows, off each other. Each tag adds itself to the layout object in start(), so that
 * object must already be in the scene. Once a frame the layout takes the tags that have text,
 * sorts them by owner, turns each one's unshifted place into a box, and hands the offsets from
 * placeLabels back to the tags.
 */
#include "scenes/online/TagClearOfBoard.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/net/rooms/NetworkedView.h"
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
constexpr float kLineSpacing = 1.3f;  // a stacked label's step up, in label heights

// Strict comparisons: boxes that only share an edge don't overlap.
bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && a.x + a.w > b.x && a.y < b.y + b.h && a.y + a.h > b.y;
}

// Counts UTF-8 characters by skipping continuation bytes, so a two-byte "ä" counts once.
std::size_t glyphCount(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

// A box at x 1 that overlaps an obstacle spanning 0 to 2, with margin 0.2, gets 2 + 0.2 - 1 = 1.2.
float pushRightClear(Rect box, Rect obstacle, float margin) {
  return overlap(box, obstacle) ? obstacle.x + obstacle.w + margin - box.x : 0.f;
}

Rect labelBox(Vec2 at, float size, std::string_view text) {
  const float w = kGlyphAdvance * size * static_cast<float>(glyphCount(text));
  return {at.x - w / 2, at.y - size / 2, w, size};
}

// Returns one move per box, in input order. Earlier boxes stay put and later ones give way: of two
// equal boxes 0.42 high on one spot away from the board, the second rises 1.3 * 0.42 = 0.546.
std::vector<Vec2> placeLabels(std::span<const Rect> boxes, Rect board, float margin) {
  std::vector<Rect> placed;
  std::vector<Vec2> moves;
  placed.reserve(boxes.size());
  moves.reserve(boxes.size());
  for (const Rect& box : boxes) {
    Rect b = box;
    // Going up can bring a label under the board, and moving right can bring it onto another label:
    // settle both, a bounded number of times, the board last.
    const std::size_t rounds = 2 * placed.size() + 1;
    for (std::size_t round = 0;; ++round) {
      b.x += pushRightClear(b, board, margin);
      const bool onAnother = std::any_of(placed.begin(), placed.end(), [&](const Rect& p) { return overlap(b, p); });
      // The board push has already run in this round, so when the rounds run out a label may still
      // cover another label but not the board.
      if (!onAnother || round == rounds) break;
      b.y += kLineSpacing * box.h;
    }
    placed.push_back(b);
    moves.push_back({b.x - box.x, b.y - box.y});
  }
  return moves;
}

// ---- the tag ----------------------------------------------------------------------------------------

const TypeInfo& TagClearOfBoard::staticType() {
  static const TypeInfo info = TypeBuilder<TagClearOfBoard>("TagClearOfBoard").build();
  return info;
}

void TagClearOfBoard::start() {
  if (GameObject* text = gameObject().child(0)) label_ = text->getComponent<TextMesh>();
  view_ = gameObject().getComponent<net::rooms::NetworkedView>();
  if (GameObject* layout = scene().find(Name(kNameTagLayoutObject)))
    if (auto* tags = layout->getComponent<NameTagLayout>()) tags->add(*this);
}

// labelBoxAt dereferences label_ unchecked, so a tag has to pass this test first.
bool TagClearOfBoard::labelled() const { return label_ && !label_->text.empty(); }

// If the tag is still exactly where moveFrom put it, its own place is base_; otherwise something
// has moved it and the current position counts. Without this the shifted place would pass for its
// own, and the tag would not drop back once the way was clear.
Vec3 TagClearOfBoard::standing() const {
  const Vec3 at = gameObject().position();
  return moved_ && at == movedTo_ ? base_ : at;
}

Rect TagClearOfBoard::labelBoxAt(Vec3 standing) const {
  const Vec3 textAt = standing + label_->gameObject().localPosition();
  return labelBox({textAt.x, textAt.y}, label_->size, label_->text);
}

// Sets the position for a zero offset too, which brings a shifted tag back to its standing place.
void TagClearOfBoard::moveFrom(Vec3 standing, Vec2 offset) {
  moved_ = offset.x != 0 || offset.y != 0;
  base_ = standing;
  movedTo_ = standing + Vec3(offset.x, offset.y, 0);
  gameObject().setPosition(movedTo_);
}

std::uint32_t TagClearOfBoard::order() const { return view_ ? view_->ownerActor() : 0; }

// ---- the layout -------------------------------------------------------------------------------------

const TypeInfo& NameTagLayout::staticType() {
  static const TypeInfo info = TypeBuilder<NameTagLayout>("NameTagLayout").build();
  return info;
}

void NameTagLayout::add(TagClearOfBoard& tag) { tags_.emplace_back(&tag); }

void NameTagLayout::start() {
  if (!board)
    if (GameObject* card = scene().find(Name(kingnames::scoreboard))) board = card->getComponent<ui::UiElement>();
  if (GameObject* cam = scene().find(Name(kingnames::MainCamera))) camera_ = cam->getComponent<Camera>();
}

// The board's card on screen, seen through the camera in world units.
Rect NameTagLayout::boardInWorld() const {
  // Two opposite corners go from canvas to pixels to world; the min and abs below keep the size
  // positive even if an axis flips on the way.
  const Rect r = board->canvasRect();
  const Screen screen = screenOf(engine());
  const CanvasMapping canvas = CanvasMapping::fit(screen.width, screen.height);
  const WorldMapping world = camera_->mapping(screen);
  const Vec2 a = world.toWorld(canvas.toPixels({r.x, r.y}));
  const Vec2 b = world.toWorld(canvas.toPixels({r.x + r.w, r.y + r.h}));
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

void NameTagLayout::lateUpdate() {
  if (!board || !camera_) return;
  std::erase_if(tags_, [](const Ref<TagClearOfBoard>& t) { return !t; });
  shown_.clear();
  for (const Ref<TagClearOfBoard>& t : tags_)
    if (t->labelled()) shown_.push_back(t.get());
  // Owner order decides who gives way, and the stable sort keeps ties in the order they were
  // added, so labels don't swap places between frames.
  std::stable_sort(shown_.begin(), shown_.end(),
                   [](const TagClearOfBoard* a, const TagClearOfBoard* b) { return a->order() < b->order(); });
  standing_.clear();
  boxes_.clear();
  // Fills standing_ and boxes_ in step with shown_, since the last loop pairs them with the moves
  // by index.
  for (const TagClearOfBoard* t : shown_) {
    standing_.push_back(t->standing());
    boxes_.push_back(t->labelBoxAt(standing_.back()));
  }
  const std::vector<Vec2> moves = placeLabels(boxes_, boardInWorld(), kMarginUnits);
  for (std::size_t i = 0; i < shown_.size(); ++i) shown_[i]->moveFrom(standing_[i], moves[i]);
}

}  // namespace mopo

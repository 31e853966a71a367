#include "engine/ui/Overlay.h"

#include "engine/core/Time.h"

namespace mopo::ui {

const TypeInfo& Overlay::staticType() {
  static const TypeInfo t = TypeBuilder<Overlay>("Overlay")
                                .field("sortingOrder", &Overlay::order)
                                .readonly("lineCount", [](const Overlay& o) { return Value{static_cast<int>(o.lineCount())}; })
                                .build();
  return t;
}

void Overlay::text(Vec2 position, std::string_view value, const TextStyle& style) {
  // The first line of a new frame drops the previous frame's lines.
  if (frame_ != time().frameCount) {
    lines_.clear();
    frame_ = time().frameCount;
  }
  lines_.push_back({position, std::string(value), style});
}

// The frame counter moves on just before drawing, so the lines of the frame being drawn are one behind.
bool Overlay::current() const { return frame_ >= 0 && frame_ + 1 >= time().frameCount; }

std::size_t Overlay::lineCount() const { return current() ? lines_.size() : 0; }

void Overlay::draw(DrawContext& context) {
  if (!current()) return;
  for (const Line& line : lines_) {
    Vec2 box = context.measureText(line.text, line.style);
    Vec2 centre = line.position;
    if (line.style.align == HAlign::Left) centre.x += box.x * 0.5f;
    if (line.style.align == HAlign::Right) centre.x -= box.x * 0.5f;
    if (line.style.valign == VAlign::Top) centre.y -= box.y * 0.5f;
    if (line.style.valign == VAlign::Bottom) centre.y += box.y * 0.5f;
    Affine at;
    at.t = {centre.x, centre.y, 0};
    context.drawText(line.text, at, box, line.style);
  }
}

}  // namespace mopo::ui

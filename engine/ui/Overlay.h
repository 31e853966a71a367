#pragma once
// An immediate-mode text layer above every canvas: components call text() during their frame step and
// the lines are drawn once, on top, at the end of that frame (frame-time read-outs, debug values).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/DrawContext.h"

namespace mopo::ui {

class Overlay : public Component, public Drawable {
  MOPO_COMPONENT(Overlay)
 public:
  int order = 30000;

  // A line anchored at a canvas point: the style's alignment says which side of the text the point is.
  void text(Vec2 position, std::string_view text, const TextStyle& style = {});
  // The lines written this frame (or in the frame that was just drawn).
  std::size_t lineCount() const;

  Drawable* asDrawable() override { return this; }
  DrawPass drawPass() const override { return DrawPass::Ui; }
  int sortingOrder() const override { return order; }
  void draw(DrawContext& context) override;

 private:
  struct Line {
    Vec2 position;
    std::string text;
    TextStyle style;
  };
  bool current() const;

  std::vector<Line> lines_;
  std::int64_t frame_ = -1;
};

}  // namespace mopo::ui

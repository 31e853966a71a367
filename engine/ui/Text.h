#pragma once
// A text label laid out inside the element's box; "\n" breaks lines. One line can be marked to stand out
// from the rest (a reader's own row on a board): its own colour over a light band across the box.
#include <string>
#include <string_view>

#include "engine/ui/UiElement.h"

namespace mopo::ui {

class Text : public UiElement {
  MOPO_COMPONENT(Text)
 public:
  Text();
  explicit Text(std::string text, float fontSize = 32.f);

  std::string text;
  float fontSize = 32.f;
  Color color{1, 1, 1, 1};
  HAlign align = HAlign::Center;
  VAlign valign = VAlign::Middle;
  bool bold = false;
  bool outline = false;
  // The marked line, counted from 0 at the start of the text; -1 (or past the last line) marks none.
  int markedLine = -1;
  Color markedColor = Color::rgb(0xFFE27A);
  Color markedBand = Color::rgb(0xFFFFFF, 0.16f);
  float markedBandRadius = 6.f;

  void setText(const std::string& value) { text = value; }
  TextStyle style() const;
  // Whether a line of the text is marked and drawn apart.
  bool hasMarkedLine() const;
  void drawElement(DrawContext& context, const DrawState& state) override;

 private:
  // Line by line, so the marked one gets its band and colour where it stands.
  void drawLines(DrawContext& context, const DrawState& state, const TextStyle& plain);
};

}  // namespace mopo::ui

#pragma once
// A text label laid out inside the element's box; "\n" breaks lines.
#include <string>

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

  void setText(const std::string& value) { text = value; }
  TextStyle style() const;
  void drawElement(DrawContext& context, const DrawState& state) override;
};

}  // namespace mopo::ui

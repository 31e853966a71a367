#include "engine/ui/Text.h"

namespace mopo::ui {

const TypeInfo& Text::staticType() {
  static const TypeInfo t = elementType<Text>("Text")
                                .field("text", &Text::text)
                                .field("fontSize", &Text::fontSize)
                                .field("color", &Text::color)
                                .field("align", &Text::align)
                                .field("valign", &Text::valign)
                                .field("bold", &Text::bold)
                                .field("outline", &Text::outline)
                                .op("setText", &Text::setText)
                                .build();
  return t;
}

// Labels sit on top of the things they name and should not swallow their taps.
Text::Text() { raycastTarget = false; }

Text::Text(std::string value, float size) : Text() {
  text = std::move(value);
  fontSize = size;
}

TextStyle Text::style() const {
  TextStyle s;
  s.size = fontSize;
  s.color = color;
  s.align = align;
  s.valign = valign;
  s.bold = bold;
  s.outline = outline;
  return s;
}

void Text::drawElement(DrawContext& context, const DrawState& state) {
  if (text.empty()) return;
  TextStyle s = style();
  s.color = tinted(s.color, state.tint);
  context.drawText(text, state.transform, size, s);
}

}  // namespace mopo::ui

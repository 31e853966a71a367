#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/ui/Look.h"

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
                                .field("markedLine", &Text::markedLine)
                                .field("markedColor", &Text::markedColor)
                                .field("markedBand", &Text::markedBand)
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

bool Text::hasMarkedLine() const {
  return markedLine >= 0 && markedLine <= std::count(text.begin(), text.end(), '\n');
}

void Text::drawElement(DrawContext& context, const DrawState& state) {
  if (text.empty()) return;
  TextStyle s = style();
  s.color = tinted(s.color, state.tint);
  if (hasMarkedLine()) drawLines(context, state, s);
  else context.drawText(text, state.transform, size, s);
}

// Each line is placed by the context's own measure of one line and of the advance between two, as the
// whole block lays them out (to within the rounding of a font size), and the band by the same numbers,
// so a band and its line always meet.
void Text::drawLines(DrawContext& context, const DrawState& state, const TextStyle& plain) {
  const float one = context.measureText("0", plain).y;
  const float advance = context.measureText("0\n0", plain).y - one;
  const auto lines = static_cast<float>(std::count(text.begin(), text.end(), '\n'));
  const float height = one + advance * lines;
  const float top = valign == VAlign::Top ? size.y * 0.5f : valign == VAlign::Middle ? height * 0.5f
                                                                                      : height - size.y * 0.5f;
  TextStyle lineStyle = plain;
  lineStyle.valign = VAlign::Top;
  TextStyle marked = lineStyle;
  marked.color = tinted(markedColor, state.tint);
  std::string_view rest = text;
  for (int i = 0;; ++i) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    const Affine at = look::offset(state.transform, {0, top - static_cast<float>(i) * advance - one * 0.5f});
    if (i == markedLine)
      look::fillRoundedRect(context, at, {size.x, std::max(advance, one)}, markedBandRadius,
                            tinted(markedBand, state.tint));
    if (!line.empty()) context.drawText(line, at, {size.x, one}, i == markedLine ? marked : lineStyle);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
}

}  // namespace mopo::ui

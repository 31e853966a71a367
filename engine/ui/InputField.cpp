/*
 * Connects keyboard and pointer input to a text edit model, reports changes through events and
 * draws the visible stretch of the text. Typed text, scripted text and deletions pass through
 * changed(), which restarts the caret's blink and fires onValueChanged if the text really changed.
 * Gaining focus puts the caret at the end; losing it fires onEndEdit. No scroll position is
 * stored: each draw derives it from the caret.
 */
#include "engine/ui/InputField.h"

#include <SDL2/SDL_keycode.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/Look.h"

namespace mopo::ui {

const TypeInfo& InputField::staticType() {
  static const TypeInfo t = [] {
    TypeInfo info = selectableType<InputField>("InputField")
                        .field("placeholder", &InputField::placeholder)
                        .field("fontSize", &InputField::fontSize)
                        .field("textColor", &InputField::textColor)
                        .field("background", &InputField::background)
                        .readonly("caret", [](const InputField& f) { return Value{static_cast<int>(f.edit().caret())}; })
                        .readonly("focused", [](const InputField& f) { return Value{f.isFocused()}; })
                        .op("setText", &InputField::setText)
                        .op("typeText", &InputField::typeText)
                        .op("setCharacterLimit", &InputField::setCharacterLimit)
                        .build();
    info.addField({Name("text"), [](const Component& c) { return Value{static_cast<const InputField&>(c).text()}; },
                   [](Component& c, const Value& v) {
                     auto* s = std::get_if<std::string>(&v);
                     // Goes through setText, so a script's change fires onValueChanged as typing
                     // does.
                     if (s) static_cast<InputField&>(c).setText(*s);
                     return s != nullptr;
                   }});
    info.addField({Name("characterLimit"),
                   [](const Component& c) { return Value{static_cast<const InputField&>(c).characterLimit()}; },
                   [](Component& c, const Value& v) {
                     auto* i = std::get_if<int>(&v);
                     if (i) static_cast<InputField&>(c).setCharacterLimit(*i);
                     return i != nullptr;
                   }});
    return info;
  }();
  return t;
}

InputField::InputField()
    : textColor(look::kFieldText), placeholderColor(look::kPlaceholder), background(look::kField) {
  // A field does not darken while held; the caret shows it is active.
  pressedTint = normalTint;
}

double InputField::now() const { return engine().time().unscaledTime; }

// The blink restarts even when the edit did nothing, such as a backspace in an empty field, so the
// caret shows at once after any attempt.
void InputField::changed(bool really) {
  blinkFrom_ = now();
  if (really) onValueChanged.fire(text());
}

void InputField::setText(const std::string& value) { changed(edit_.setText(value)); }

void InputField::typeText(const std::string& typed) { changed(edit_.insert(typed)); }

void InputField::onFocus() {
  focused_ = true;
  edit_.end(false);
  blinkFrom_ = now();
}

void InputField::onBlur() {
  if (!focused_) return;
  // Cleared before the event, so a listener that causes another blur does not fire onEndEdit
  // twice.
  focused_ = false;
  onEndEdit.fire(text());
}

void InputField::onTextInput(std::string_view typed) { changed(edit_.insert(typed)); }

// Returns false for Enter and Escape only; unhandled keys give true. Enter fires onSubmit first,
// while Escape neither fires an event here nor restores the earlier text.
bool InputField::onKey(KeyCode key, bool shift) {
  switch (key) {
    case SDLK_BACKSPACE: changed(edit_.backspace()); break;
    case SDLK_DELETE: changed(edit_.deleteForward()); break;
    case SDLK_LEFT: edit_.left(shift); break;
    case SDLK_RIGHT: edit_.right(shift); break;
    case SDLK_HOME: edit_.home(shift); break;
    case SDLK_END: edit_.end(shift); break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: onSubmit.fire(text()); return false;
    case SDLK_ESCAPE: return false;
    default: return true;
  }
  // Needed for the caret moves, which do not pass through changed(); a moved caret is visible
  // straight away.
  blinkFrom_ = now();
  return true;
}

void InputField::pressed(const PointerEvent& e) {
  if (e.clickCount >= 2) edit_.selectAll();
}

void InputField::drawElement(DrawContext& context, const DrawState& state) {
  look::fillRoundedRect(context, state.transform, size, cornerRadius, tinted(background, state.tint));
  const float inner = std::max(size.x - 2 * padding, 1.f);
  const std::string& shown = text().empty() ? placeholder : text();
  TextStyle style;
  style.size = fontSize;
  style.align = HAlign::Left;
  style.color = tinted(text().empty() ? placeholderColor : textColor, state.tint);

  // Measures the real text, not the placeholder, so the caret of an empty field stands at the left
  // edge. Caret and selection positions are used as byte counts from the start of the text.
  const std::string_view all = text();
  auto widthTo = [&](std::size_t bytes) { return bytes == 0 ? 0.f : context.measureText(all.substr(0, bytes), style).x; };
  const float caretX = widthTo(edit_.caret());
  // Long text slides left so the caret stays in view.
  const float scroll = std::max(0.f, caretX - inner);
  // The x of the text's first character. With inner 200 and the caret at 260, scroll is 60 and
  // left is -160, which puts the caret at 100, the right edge.
  const float left = -inner * 0.5f - scroll;

  // Text that has slid left or runs past the right edge would otherwise draw outside the field.
  // The popClip at the end must stay paired with this.
  context.pushClip(boundsOf(state.transform, {inner, size.y}));
  if (focused_ && edit_.hasSelection()) {
    float x0 = widthTo(edit_.selectionStart()), x1 = widthTo(edit_.selectionEnd());
    context.fillRect(look::offset(state.transform, {left + (x0 + x1) * 0.5f, 0}), {x1 - x0, fontSize * 1.2f},
                     tinted(look::kSelection, state.tint));
  }
  if (!shown.empty()) {
    // The text box starts at left and is at least as wide as the field, so left-aligned text
    // begins where the caret and selection are measured from.
    float width = std::max(inner, context.measureText(shown, style).x);
    context.drawText(shown, look::offset(state.transform, {left + width * 0.5f, 0}), {width, size.y}, style);
  }
  // Lit for the first 0.55 of each second, counted from the last edit, caret move or focus.
  bool caretOn = std::fmod(now() - blinkFrom_, 1.0) < 0.55;
  if (focused_ && caretOn && !edit_.hasSelection())
    context.fillRect(look::offset(state.transform, {left + caretX, 0}), {2.5f, fontSize * 1.1f}, tinted(look::kCaret, state.tint));
  context.popClip();
}

}  // namespace mopo::ui

#pragma once
// A one-line text field. A press focuses it (the UI input then starts SDL text input and sends it the
// typed text and keys); a second quick press selects everything. Keys: backspace, delete, left, right,
// home, end (with shift to select), enter to submit, escape to stop editing. Scripts and tests type
// with typeText.
#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/TextEdit.h"
#include "engine/ui/UiEvent.h"

namespace mopo::ui {

class InputField : public Selectable {
  MOPO_COMPONENT(InputField)
 public:
  InputField();

  std::string placeholder;
  float fontSize = 30.f;
  Color textColor;
  Color placeholderColor;
  Color background;
  float cornerRadius = 14.f;
  float padding = 16.f;

  UiEvent onValueChanged;  // the new text
  UiEvent onEndEdit;       // the text, when the field loses the focus
  UiEvent onSubmit;        // the text, on enter

  void forEachEvent(const std::function<void(const char*, const UiEvent&)>& f) const override {
    f("onValueChanged", onValueChanged);
    f("onEndEdit", onEndEdit);
    f("onSubmit", onSubmit);
  }

  const std::string& text() const { return edit_.text(); }
  void setText(const std::string& text);
  void setTextWithoutNotify(const std::string& text) { edit_.setText(text); }
  int characterLimit() const { return edit_.characterLimit(); }
  void setCharacterLimit(int limit) { edit_.setCharacterLimit(limit); }
  // As if typed at the caret, whether or not the field has the focus.
  void typeText(const std::string& typed);
  const TextEdit& edit() const { return edit_; }
  bool isFocused() const { return focused_; }

  bool takesFocus() const override { return interactable; }
  void onFocus() override;
  void onBlur() override;
  void onTextInput(std::string_view typed) override;
  bool onKey(KeyCode key, bool shift) override;
  void drawElement(DrawContext& context, const DrawState& state) override;

 protected:
  void pressed(const PointerEvent& e) override;

 private:
  void changed(bool really);
  double now() const;

  TextEdit edit_;
  bool focused_ = false;
  double blinkFrom_ = 0;
};

}  // namespace mopo::ui

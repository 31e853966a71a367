#pragma once
// The editing state of a one-line text field: UTF-8 text, a caret and a selection (both byte offsets
// that always sit on character boundaries) and an optional limit on the number of characters.
#include <cstddef>
#include <string>
#include <string_view>

namespace mopo::ui {

class TextEdit {
 public:
  const std::string& text() const { return text_; }
  std::size_t caret() const { return caret_; }
  std::size_t anchor() const { return anchor_; }
  bool hasSelection() const { return caret_ != anchor_; }
  std::size_t selectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
  std::size_t selectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
  std::string selectedText() const { return text_.substr(selectionStart(), selectionEnd() - selectionStart()); }

  // 0 means no limit. Lowering it cuts the text.
  int characterLimit() const { return limit_; }
  void setCharacterLimit(int limit);

  // Replaces the text (cut to the limit) with the caret at its end; true when the text changed.
  bool setText(std::string_view text);
  // Typing: replaces the selection, drops line breaks and control characters, and keeps what fits.
  bool insert(std::string_view typed);
  bool backspace();
  bool deleteForward();

  // Caret moves; `extend` grows the selection from the anchor instead of collapsing it.
  void left(bool extend);
  void right(bool extend);
  void home(bool extend);
  void end(bool extend);
  void selectAll();

 private:
  void moveTo(std::size_t position, bool extend);
  void eraseSelection();

  std::string text_;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  int limit_ = 0;
};

// UTF-8 helpers.
std::size_t countCharacters(std::string_view text);
std::size_t previousCharacter(std::string_view text, std::size_t position);
std::size_t nextCharacter(std::string_view text, std::size_t position);
// The byte length of the first `count` characters.
std::size_t prefixOfCharacters(std::string_view text, std::size_t count);

}  // namespace mopo::ui

/*
 * Edits UTF-8 text through byte offsets that step over whole characters. Incoming text is first
 * stripped of control bytes, then cut to the limit by character count, and only then stored. The
 * caret and anchor are equal when nothing is selected, so each edit must leave them together and
 * within the text.
 */
#include "engine/ui/TextEdit.h"

#include <algorithm>

namespace mopo::ui {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx; "é" is C3 A9, and only C3 counts as a character
// start.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// A one-line field takes no line breaks, tabs or other control bytes.
std::string printable(std::string_view s) {
  // Bytes from 0x80 up are kept so multi-byte characters survive; the unsigned cast matters
  // because a signed char would make them negative and drop them.
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
  return out;
}

}  // namespace

std::size_t countCharacters(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !isContinuation(static_cast<unsigned char>(c)); }));
}

std::size_t previousCharacter(std::string_view text, std::size_t p) {
  if (p == 0) return 0;
  --p;
  while (p > 0 && isContinuation(static_cast<unsigned char>(text[p]))) --p;
  return p;
}

std::size_t nextCharacter(std::string_view text, std::size_t p) {
  if (p >= text.size()) return text.size();
  ++p;
  while (p < text.size() && isContinuation(static_cast<unsigned char>(text[p]))) ++p;
  return p;
}

std::size_t prefixOfCharacters(std::string_view text, std::size_t count) {
  std::size_t p = 0;
  for (std::size_t i = 0; i < count && p < text.size(); ++i) p = nextCharacter(text, p);
  return p;
}

void TextEdit::setCharacterLimit(int limit) {
  // A negative limit becomes 0, which means no limit.
  limit_ = std::max(limit, 0);
  if (limit_ > 0 && countCharacters(text_) > static_cast<std::size_t>(limit_)) {
    text_.resize(prefixOfCharacters(text_, static_cast<std::size_t>(limit_)));
    // An offset beyond the cut moves to the new end, itself a character boundary.
    caret_ = std::min(caret_, text_.size());
    anchor_ = std::min(anchor_, text_.size());
  }
}

bool TextEdit::setText(std::string_view text) {
  std::string next = printable(text);
  if (limit_ > 0) next.resize(prefixOfCharacters(next, static_cast<std::size_t>(limit_)));
  bool changed = next != text_;
  text_ = std::move(next);
  caret_ = anchor_ = text_.size();
  return changed;
}

void TextEdit::eraseSelection() {
  std::size_t from = selectionStart();
  text_.erase(from, selectionEnd() - from);
  caret_ = anchor_ = from;
}

bool TextEdit::insert(std::string_view typed) {
  std::string add = printable(typed);
  bool hadSelection = hasSelection();
  if (limit_ > 0) {
    // Characters about to be replaced free up room. With limit 5 and "ell" selected in "hello", 2
    // are kept and 3 fit, so typing "abcd" gives "habco".
    std::size_t kept = countCharacters(text_) - countCharacters(std::string_view(text_).substr(selectionStart(), selectionEnd() - selectionStart()));
    std::size_t room = static_cast<std::size_t>(limit_) > kept ? static_cast<std::size_t>(limit_) - kept : 0;
    add.resize(prefixOfCharacters(add, room));
  }
  // A full field ignores typing rather than eating the selection.
  if (add.empty()) return false;
  if (hadSelection) eraseSelection();
  text_.insert(caret_, add);
  caret_ = anchor_ = caret_ + add.size();
  return true;
}

bool TextEdit::backspace() {
  if (hasSelection()) {
    eraseSelection();
    return true;
  }
  if (caret_ == 0) return false;
  std::size_t from = previousCharacter(text_, caret_);
  text_.erase(from, caret_ - from);
  caret_ = anchor_ = from;
  return true;
}

bool TextEdit::deleteForward() {
  if (hasSelection()) {
    eraseSelection();
    return true;
  }
  if (caret_ >= text_.size()) return false;
  // The caret stays put, as the following text moves up to it.
  text_.erase(caret_, nextCharacter(text_, caret_) - caret_);
  return true;
}

void TextEdit::moveTo(std::size_t position, bool extend) {
  caret_ = std::min(position, text_.size());
  if (!extend) anchor_ = caret_;
}

void TextEdit::left(bool extend) {
  // Without extend, a selection collapses to its near edge instead of stepping one character
  // further; right() does the same at the other edge.
  if (hasSelection() && !extend) return moveTo(selectionStart(), false);
  moveTo(previousCharacter(text_, caret_), extend);
}

void TextEdit::right(bool extend) {
  if (hasSelection() && !extend) return moveTo(selectionEnd(), false);
  moveTo(nextCharacter(text_, caret_), extend);
}

void TextEdit::home(bool extend) { moveTo(0, extend); }
void TextEdit::end(bool extend) { moveTo(text_.size(), extend); }

void TextEdit::selectAll() {
  anchor_ = 0;
  caret_ = text_.size();
}

}  // namespace mopo::ui

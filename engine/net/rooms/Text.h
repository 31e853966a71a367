#pragma once
// Checks for the texts players send: nicknames, room names, chat lines. Lengths are counted in
// characters (UTF-8 code points), not bytes, so a name in any script gets the same allowance.
#include <cstddef>
#include <optional>
#include <string_view>

namespace mopo::net::rooms {

// The number of characters, or nothing when the text is not well-formed UTF-8 (overlong forms,
// surrogates and code points past U+10FFFF count as broken).
std::optional<std::size_t> utf8Length(std::string_view text);

// True when any character is a control character (U+0000-U+001F, U+007F-U+009F).
bool hasControlCharacter(std::string_view text);

// Well-formed, at most maxChars characters and, unless allowed, free of control characters.
bool textFits(std::string_view text, std::size_t maxChars, bool allowControl = false);

}  // namespace mopo::net::rooms

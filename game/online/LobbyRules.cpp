/*
 * Turns lobby input into room names and player limits, and reads a room's track back out of its
 * name. A marker such as "x2t-" is put in front by newRoomName, looked for anywhere in the name by
 * storedTrackOf and rowPictureOf, and removed for display by shownRoomName.
 */
#include "game/online/LobbyRules.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Random.h"

namespace mopo::online {
namespace {

constexpr const char* kPrefixes[] = {"x0t-", "x1t-", "x2t-", "x3t-", "x4t-"};

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string randomRoomName(Random& random) { return "Room " + std::to_string(random.range(1000, 10000)); }

std::string newRoomName(const std::string& text, int k, Random& random) {
  if (text.empty()) return randomRoomName(random);
  if (k >= 0 && k <= 4) return "x" + std::to_string(k) + "t-" + text;
  return text;
}

int maxPlayersFrom(std::string_view text) {
  // Surrounding white space and one sign are allowed, as in a whole-number field; "-0" is 0.
  std::size_t b = 0, e = text.size();
  while (b < e && space(text[b])) ++b;
  while (e > b && space(text[e - 1])) --e;
  bool negative = false;
  if (b < e && (text[b] == '+' || text[b] == '-')) negative = text[b++] == '-';
  // Here -1 means "not a number" and stops the loop; passing 255 ends the same way, which also
  // rules out overflow. So "abc", "300", "-5" and empty text all give 2, while "40" gives 16.
  int value = b < e ? 0 : -1;
  for (std::size_t i = b; i < e && value >= 0; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    value = std::isdigit(c) && value * 10 + (c - '0') <= 255 ? value * 10 + (c - '0') : -1;
  }
  if (value < 0 || (negative && value != 0)) value = 0;
  return std::clamp(value, 2, 16);
}

std::optional<int> storedTrackOf(std::string_view roomName) {
  for (int k = 0; k < 4; ++k)
    if (roomName.find(kPrefixes[k]) != std::string_view::npos) return k;
  return std::nullopt;
}

std::optional<int> rowPictureOf(std::string_view roomName) {
  // The result is the picture's number, one above the track's: "x3t-" gives 4.
  for (int k = 1; k <= 4; ++k)
    if (roomName.find(kPrefixes[k]) != std::string_view::npos) return k + 1;
  return std::nullopt;
}

std::string shownRoomName(std::string roomName) {
  // One left-to-right pass per prefix, in order: what a removal joins up is not removed again.
  for (const char* prefix : kPrefixes) {
    const std::string_view p(prefix);
    std::string out;
    std::size_t from = 0;
    // For example "x0x0t-t-abc" loses its inner marker and comes out as "x0t-abc", because the
    // search goes on behind each match.
    for (std::size_t at; (at = roomName.find(p, from)) != std::string::npos; from = at + p.size())
      out.append(roomName, from, at - from);
    out.append(roomName, from, std::string::npos);
    roomName = std::move(out);
  }
  return roomName;
}

}  // namespace mopo::online

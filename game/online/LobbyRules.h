#pragma once
// The lobby's rules about room names and sizes, apart from any scene so they can be checked alone.
#include <optional>
#include <string>
#include <string_view>

namespace mopo {

class Random;

namespace online {

// "Room " and a whole number from 1000 to 9999.
std::string randomRoomName(Random& random);
// The name of a new room from the typed text and the chosen online track k: "x" + k + "t-" + text for
// k 0 to 4, the text alone for any other k, and a random "Room " name for an empty text.
std::string newRoomName(const std::string& text, int k, Random& random);
// The typed maximum: a whole number from 0 to 255 (0 when the text is not one), then kept to 2..16.
int maxPlayersFrom(std::string_view text);
// The online track a joined room stores: 0 to 3 for the first of "x0t-".."x3t-" in its name.
std::optional<int> storedTrackOf(std::string_view roomName);
// The picture index of a room row: 2 to 5 for "x1t-".."x4t-" (rata2..rata5), none for other rooms.
std::optional<int> rowPictureOf(std::string_view roomName);
// The name a row shows: every track prefix removed.
std::string shownRoomName(std::string roomName);

}  // namespace online
}  // namespace mopo

#pragma once
// The game's command-line flags and the environment variables that back some of them.
#include <cstdint>
#include <optional>
#include <string>

namespace mopo {

// Where a room service listens.
struct RoomsAddress {
  std::string host;
  std::uint16_t port = 0;
};

// The UDP port of the game's own room service when it is opened to the local network (the same as
// mopo-server's default), so friends know what to type.
constexpr std::uint16_t kLanRoomsPort = 8781;

struct Options {
  bool help = false;
  bool headless = false;
  bool fps = false;                   // the frame-time read-out over every scene
  bool dev = false;                   // developer tools in the game (the shop's money button)
  std::optional<long> frames;         // stop after this many frames
  std::optional<std::string> script;  // "-" reads standard input
  std::optional<std::string> screenshot;
  std::string scene;                  // index or name; empty: the game's first scene
  std::string profilePath;            // empty: the default location
  std::string logFile;
  std::optional<unsigned long long> seed;
  std::optional<std::string> trackFile;  // a Tiled map to ride instead of the game's own tracks
  std::optional<std::string> replay;     // a recorded run to ride again and check
  std::optional<std::string> adUnit;   // rewarded advert unit id
  std::optional<std::string> dateUrl;  // where the daily bonus reads today's date
  std::optional<std::string> backendUrl;  // the game's back-end; none: one inside the game itself
  std::string title = "mopo";             // the title the back-end keeps this game's accounts under
  std::optional<RoomsAddress> rooms;      // the room service; none: one inside the game itself
  bool roomsLan = false;                  // the game's own room service listens on the local network
  int width = 1280;
  int height = 720;
};

// Limits of --size: smaller is no use, larger fails to allocate on an ordinary machine.
constexpr int kMinSide = 64;
constexpr int kMaxSide = 8192;
constexpr long long kMaxPixels = 7680LL * 4320;

// Parses argv; on a bad flag returns nullopt and fills `error`. MOPO_BACKEND, MOPO_TITLE and MOPO_ROOMS
// fill what their flags leave unset.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
const char* usageText();

}  // namespace mopo

/*
 * Turns the command line into one Options value, or into an error text and no value. parseOptions
 * walks the arguments once from left to right, stores what each flag gives, and stops at the first
 * bad one. Only when the whole line has been read does applyEnvironment turn to the variables,
 * because only then is it known which flags were left unset. Both steps share the address checks,
 * so a variable accepts the same address forms as its flag.
 */
#include "app/Options.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace mopo {
namespace {

// Succeeds only when the whole text is one number. from_chars skips no spaces and takes no plus
// sign, and it takes a minus only for signed types. After a refusal `out` may already be changed:
// "12x" leaves 12 in it.
template <class T>
bool parseNumber(std::string_view s, T& out) {
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // Both tests are needed: "60x" gives no error but stops at the x, while a number too large for T
  // gives an error with every digit read.
  return ec == std::errc() && ptr == s.data() + s.size();
}

// Tests the lower-case scheme alone; nothing after the slashes is looked at.
bool isWebAddress(std::string_view v) { return v.starts_with("http://") || v.starts_with("https://"); }

// HOST:PORT, the port 1..65535; the host is a name or an IPv4 address (ENet speaks IPv4).
std::optional<RoomsAddress> parseRoomsAddress(std::string_view v) {
  // Splits at the last colon, so any earlier colon stays in the host and is refused by the loop
  // below: "::1:8781" gives the host "::1" and fails.
  const auto colon = v.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  // Wider than the 16 bits of a port, so 70000 arrives as 70000 and fails the range test instead
  // of being cut short. "host:" fails too, as an empty port holds no digits.
  unsigned port = 0;
  if (!parseNumber(v.substr(colon + 1), port) || port == 0 || port > 65535) return std::nullopt;
  const std::string_view host = v.substr(0, colon);
  // A slash catches a pasted web address. The cast matters where char is signed: bytes above 127
  // would be negative there and count as control characters.
  for (char c : host)
    if (c == ':' || c == '/' || static_cast<unsigned char>(c) <= ' ') return std::nullopt;
  return RoomsAddress{std::string(host), static_cast<std::uint16_t>(port)};
}

// Starts with a space because it is appended to the name of the flag or the variable.
constexpr const char* kRoomsForm = " needs HOST:PORT, e.g. 192.168.1.20:8781";

// A variable set to nothing counts as unset, so an empty MOPO_TITLE keeps the default title. The
// text is copied because a later change to the environment may overwrite getenv's buffer.
std::optional<std::string> environment(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  return std::string(v);
}

// The variables back the flags the command line left unset, and are checked as the flags are.
bool applyEnvironment(Options& o, bool titleGiven, std::string& error) {
  // A variable is not even read when its flag was given, so a malformed MOPO_BACKEND cannot stop a
  // run that passes --backend.
  if (!o.backendUrl) {
    o.backendUrl = environment("MOPO_BACKEND");
    if (o.backendUrl && !isWebAddress(*o.backendUrl))
      return error = "MOPO_BACKEND needs an http:// or https:// address", false;
  }
  // The title has a default, so its value cannot show whether the flag was used: "--title mopo"
  // must still win over MOPO_TITLE.
  if (!titleGiven) o.title = environment("MOPO_TITLE").value_or(o.title);
  if (!o.rooms)
    if (std::optional<std::string> v = environment("MOPO_ROOMS"); v && !(o.rooms = parseRoomsAddress(*v)))
      return error = std::string("MOPO_ROOMS") + kRoomsForm, false;
  // The flag opens the game's own service; with another one configured there is none to open.
  if (o.roomsLan && o.rooms)
    return error = "--rooms-lan opens the game's own room service, so it cannot go with --rooms or MOPO_ROOMS", false;
  return true;
}

}  // namespace

// One string literal, which the caller must not free. The sizes, the pixel limit and port 8781 are
// typed in by hand, so a change to the constants in Options.h has to be repeated here.
const char* usageText() {
  return "usage: mopo [options]\n"
         "  --help                 show this help\n"
         "  --headless             run without a window or sound\n"
         "  --frames N             stop after N frames (headless default: 600; screenshot default: 1)\n"
         "  --script FILE          run a command script ('-' for standard input); implies --headless\n"
         "  --screenshot FILE.png  render the last frame (see --frames) to a PNG and exit; needs no display\n"
         "  --scene NAME|INDEX     start in this scene instead of the first one\n"
         "  --profile PATH         profile store file (default: $MOPO_PROFILE or the user data folder)\n"
         "  --log FILE             write the debug log to FILE instead of standard error\n"
         "  --fps                  show the frame time in every scene\n"
         "  --seed N               seed for the random generators (default: fixed when headless)\n"
         "  --size WxH             window or screenshot size (default 1280x720; each side 64..8192, at most\n"
         "                         7680x4320 pixels in all)\n"
         "  --track-file PATH      ride this Tiled map (as every ordinary track) in the riding scene\n"
         "  --replay FILE          ride a recorded run again (in a window, or with --headless), print its\n"
         "                         result and whether it ends as recorded (exit status 3 when it does not)\n"
         "  --ad-unit ID           rewarded advert unit id (default: $MOPO_AD_UNIT or the house advert)\n"
         "  --date-url URL         where the daily bonus reads today's date (default: $MOPO_DATE_URL or the\n"
         "                         back-end)\n"
         "  --backend URL          the game's back-end, e.g. http://host:8780 (default: $MOPO_BACKEND, else one\n"
         "                         started inside the game with its file beside the profile)\n"
         "  --title ID             title identifier on the back-end (default: $MOPO_TITLE or mopo)\n"
         "  --rooms HOST:PORT      the room service of online races (default: $MOPO_ROOMS, else one started\n"
         "                         inside the game on 127.0.0.1)\n"
         "  --rooms-lan            open the game's own room service to the local network (UDP port 8781),\n"
         "                         so friends join with --rooms THIS-COMPUTER'S-ADDRESS:8781\n"
         "  --dev                  developer tools: the shop's bag of 5,000,000 coins\n";
}

// --help only sets a field and parsing goes on, so a bad flag after it still ends in an error.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
  Options o;
  bool titleGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Takes the next argument whatever it looks like, so "-" works as a script name and "--scene
    // --fps" asks for a scene called "--fps". Moving `i` on keeps the loop from reading the value
    // as a flag.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = std::string(a) + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--dev") {
      o.dev = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fps") {
      o.fps = true;
    } else if (a == "--frames") {
      long n = 0;
      // One message covers a missing, malformed or negative count, replacing the one value()
      // wrote. Zero is accepted.
      if (!value(v) || !parseNumber(std::string_view(v), n) || n < 0) return error = "--frames needs a whole number", std::nullopt;
      o.frames = n;
    } else if (a == "--script") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) return error = "--script needs a file, or - for standard input", std::nullopt;
      o.script = v;
      o.headless = true;
    } else if (a == "--screenshot") {
      if (!value(v)) return std::nullopt;
      // Headless is not set here: main treats a screenshot as windowless by itself and draws one
      // frame by default, not the 600 of --headless.
      o.screenshot = v;
    } else if (a == "--scene") {
      if (!value(o.scene)) return std::nullopt;
    } else if (a == "--profile") {
      if (!value(o.profilePath)) return std::nullopt;
      // Empty would mean the default store: the player's own profile, which a test run must not touch.
      if (o.profilePath.empty()) return error = "--profile needs a file path", std::nullopt;
    } else if (a == "--log") {
      if (!value(o.logFile)) return std::nullopt;
    } else if (a == "--seed") {
      // Being unsigned, it makes parseNumber refuse "-1" rather than wrap it to a huge seed.
      unsigned long long s = 0;
      if (!value(v) || !parseNumber(std::string_view(v), s)) return error = "--seed needs a whole number", std::nullopt;
      o.seed = s;
    } else if (a == "--track-file") {
      if (!value(v)) return std::nullopt;
      o.trackFile = v;
    } else if (a == "--replay") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) return error = "--replay needs a replay file", std::nullopt;
      o.replay = v;
    } else if (a == "--ad-unit") {
      if (!value(v)) return std::nullopt;
      o.adUnit = v;
    } else if (a == "--date-url") {
      if (!value(v)) return std::nullopt;
      if (!isWebAddress(v)) return error = "--date-url needs an http:// or https:// address", std::nullopt;
      o.dateUrl = v;
    } else if (a == "--backend") {
      if (!value(v)) return std::nullopt;
      if (!isWebAddress(v)) return error = "--backend needs an http:// or https:// address", std::nullopt;
      o.backendUrl = v;
    } else if (a == "--rooms") {
      if (!value(v)) return std::nullopt;
      // The assignment is also the test: a refused address leaves `rooms` empty.
      if (!(o.rooms = parseRoomsAddress(v))) return error = std::string("--rooms") + kRoomsForm, std::nullopt;
    } else if (a == "--rooms-lan") {
      o.roomsLan = true;
    } else if (a == "--title") {
      if (!value(o.title)) return std::nullopt;
      if (o.title.empty()) return error = "--title needs an identifier", std::nullopt;
      titleGiven = true;
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      // Splits at the first x, so "1280x720x2" fails on the height "720x2". The sides may each be
      // in range and still be too many pixels together: 8192x8192 is 67,108,864 against a limit of
      // 33,177,600. The product is taken as long long so that it cannot overflow for any pair of
      // ints.
      auto x = v.find('x');
      if (x == std::string::npos || !parseNumber(std::string_view(v).substr(0, x), o.width) ||
          !parseNumber(std::string_view(v).substr(x + 1), o.height))
        return error = "--size needs WIDTHxHEIGHT, e.g. 1280x720", std::nullopt;
      // A window or screenshot beyond these would fail to allocate (or overflow) deep in the renderer.
      if (o.width < kMinSide || o.height < kMinSide || o.width > kMaxSide || o.height > kMaxSide ||
          static_cast<long long>(o.width) * o.height > kMaxPixels)
        return error = "--size " + v + " is out of range: each side 64..8192, at most 7680x4320 pixels in all",
               std::nullopt;
    } else {
      // Arguments without a flag in front end up here too, since the game takes none.
      error = "unknown option " + std::string(a);
      return std::nullopt;
    }
  }
  // Has to come after the loop: the clash between --rooms-lan and a room service can involve a
  // flag from anywhere on the line, or MOPO_ROOMS.
  if (!applyEnvironment(o, titleGiven, error)) return std::nullopt;
  return o;
}

}  // namespace mopo

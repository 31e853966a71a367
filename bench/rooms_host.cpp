// Serves the room service alone, for trying the game against it by hand and for load runs:
//
//   build/bench/rooms_host [--bind ADDRESS] [--port N] [--seconds S]
//
// Loopback and any free port unless told otherwise; the port it took is printed. It serves until
// --seconds have passed (default 600) or it is interrupted. The game's own executable serves the same
// service once it is wired in; this driver is for the bench and the developer.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "services/rooms/RoomService.h"

namespace {

std::atomic<bool> interrupted{false};

void onSignal(int) { interrupted = true; }

// A whole number from min to max, and nothing else.
bool inRange(const char* text, long min, long max, long& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < min || v > max) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  mopo::rooms::RoomServiceSettings settings;
  long seconds = 600, port = 0;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--bind") && hasValue) settings.bindAddress = argv[++i];
    else if (!std::strcmp(argv[i], "--port") && hasValue && inRange(argv[i + 1], 0, 65535, port)) settings.port = static_cast<std::uint16_t>(port), ++i;
    else if (!std::strcmp(argv[i], "--seconds") && hasValue && inRange(argv[i + 1], 1, 86400, seconds)) ++i;
    else {
      std::fprintf(stderr, "usage: %s [--bind ADDRESS] [--port N] [--seconds S]\n", argv[0]);
      return 2;
    }
  }
  mopo::rooms::RoomService service(settings);
  if (!service.start()) {
    std::fprintf(stderr, "rooms_host: %s\n", service.error().c_str());
    return 1;
  }
  std::printf("rooms_host: serving on %s:%u\n", settings.bindAddress.c_str(), service.port());
  std::fflush(stdout);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!interrupted && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  service.stop();
  return 0;
}

/*
 * Reads the server's command line into a ServerOptions value, or gives an error text and no value.
 * MOPO_BACKEND_DSN is stored first and the flags then overwrite what they name, so the last one
 * given wins, except that titles add up. Each value is checked as it is read, while rules that
 * join several flags wait until the loop is over, which makes the order of the flags irrelevant to
 * them.
 */
#include "app/server/ServerOptions.h"

#include <cstdlib>
#include <string_view>

namespace mopo::server {

// The limits shown are plain text: the 1-16 of --pg-writers, for one, must be kept in step with
// the toInt call that enforces it.
const char* serverUsage() {
  return "usage: mopo-server [options]\n"
         "  --help                  show this help\n"
         "  --host ADDR             listen address (default 127.0.0.1; 0.0.0.0 for every interface)\n"
         "  --port N                listen port (default 8780; 0 picks a free one and prints it)\n"
         "  --threads N             worker threads, at least the keep-alive connections expected (default 64)\n"
         "  --storage sqlite|postgres  storage engine (default sqlite)\n"
         "  --db PATH               the SQLite file (default mopo-backend.db)\n"
         "  --dsn DSN               PostgreSQL connection string (or MOPO_BACKEND_DSN, which keeps a\n"
         "                          password out of the process list)\n"
         "  --sync normal|full      normal: an answered write survives a crash of mopo-server; full: also of\n"
         "                          the machine, at the disk's flush rate (default normal)\n"
         "  --pg-writers N          PostgreSQL connections committing writes at the same time, 1-16\n"
         "                          (default 2); one player's writes always go\n"
         "                          through the same one\n"
         "  --title ID              a title to serve; repeat for several (default mopo)\n"
         "  --rate-ticket R         requests per second per ticket, bursts of 2R (default 20; 0: no limit)\n"
         "  --rate-address R        requests per second per address, bursts of 2R (default 200; 0: no limit)\n"
         "  --check-processes N     worker processes re-running the replays sent with records (default 4)\n"
         "  --check-threads N       re-run them on N threads of the server instead of in processes\n"
         "  --unchecked-records     store records as sent, unchecked, and show them (trusted set-ups only)\n"
         "  --rooms-port N|off      the room service's UDP port on the same address (default 8781; 0 picks\n"
         "                          a free one and prints it; off serves the back-end alone)\n";
}

namespace {

// stol throws when there are no digits or the number does not fit a long, and the catch turns both
// into a plain refusal. Unlike from_chars it skips leading spaces and accepts a plus sign. `out`
// is written only on success.
bool toInt(std::string_view text, int lo, int hi, int& out) {
  try {
    std::size_t used = 0;
    const long v = std::stol(std::string(text), &used);
    // `used` exposes trailing text: "80x" uses 2 of 3 characters. The range is tested on the long,
    // before the cast could cut it.
    if (used != text.size() || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
  } catch (...) {
    return false;
  }
}

// Fractions such as 0.5 are fine, and "nan" is refused because its comparison with 0 is false.
// `out` is written before the checks, so it must not be used after a refusal.
bool toRate(std::string_view text, double& out) {
  try {
    std::size_t used = 0;
    out = std::stod(std::string(text), &used);
    return used == text.size() && out >= 0;
  } catch (...) {
    return false;
  }
}

}  // namespace

std::optional<ServerOptions> parseServerOptions(int argc, char** argv, std::string& error) {
  ServerOptions o;
  // Records that the flag itself was given, which the number in checkProcesses cannot tell.
  bool processesGiven = false;
  // Read before the loop so that --dsn overrides it.
  if (const char* dsn = std::getenv("MOPO_BACKEND_DSN")) o.dsn = dsn;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
      continue;
    }
    if (a == "--unchecked-records") {
      o.uncheckedRecords = true;
      continue;
    }
    // The flags without a value are dealt with above, so whatever stands last on the line here is
    // either short of its value or unknown; the message allows for both.
    if (i + 1 >= argc) {
      error = std::string(a) + " needs a value (or is unknown)";
      return std::nullopt;
    }
    const std::string_view v = argv[++i];
    // Stays true for --host, --db and --dsn, which take any text, even an empty one.
    bool ok = true;
    // In forms like (o.storage = v, true) the comma stores the value once the check before it has
    // passed and makes the whole expression true. "off" stores -1 for the rooms port, a number
    // toInt cannot yield there because its range starts at 0.
    if (a == "--host") o.host = v;
    else if (a == "--port") ok = toInt(v, 0, 65535, o.port);
    else if (a == "--threads") ok = toInt(v, 1, 4096, o.threads);
    else if (a == "--storage") ok = (v == "sqlite" || v == "postgres") && (o.storage = v, true);
    else if (a == "--db") o.db = v;
    else if (a == "--sync") ok = (v == "normal" || v == "full") && (o.sync = v, true);
    else if (a == "--dsn") o.dsn = v;
    else if (a == "--pg-writers") ok = toInt(v, 1, 16, o.pgWriters);
    else if (a == "--title") ok = !v.empty() && (o.titles.emplace_back(v), true);
    else if (a == "--rate-ticket") ok = toRate(v, o.rateTicket);
    else if (a == "--rate-address") ok = toRate(v, o.rateAddress);
    else if (a == "--check-processes") ok = toInt(v, 1, 256, o.checkProcesses) && (processesGiven = true);
    else if (a == "--check-threads") ok = toInt(v, 1, 256, o.checkThreads);
    else if (a == "--rooms-port") ok = v == "off" ? (o.roomsPort = -1, true) : toInt(v, 0, 65535, o.roomsPort);
    else {
      error = "unknown flag " + std::string(a);
      return std::nullopt;
    }
    if (!ok) {
      error = "bad value for " + std::string(a) + ": " + std::string(v);
      return std::nullopt;
    }
  }
  // Added only after the loop, so naming a title replaces the default instead of joining it.
  if (o.titles.empty()) o.titles.push_back("mopo");
  // Only an explicit --check-processes clashes; --check-threads alone is accepted.
  if (processesGiven && o.checkThreads > 0) {
    error = "--check-processes and --check-threads: the checks run in one or the other";
    return std::nullopt;
  }
  // Tested last, so the DSN may come before or after --storage, or from the variable. An empty
  // --dsn wipes the variable's value and fails here.
  if (o.storage == "postgres" && o.dsn.empty()) {
    error = "--storage postgres needs --dsn or MOPO_BACKEND_DSN";
    return std::nullopt;
  }
  return o;
}

}  // namespace mopo::server

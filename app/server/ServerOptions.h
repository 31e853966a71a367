#pragma once
// mopo-server's command-line flags.
#include <optional>
#include <string>
#include <vector>

namespace mopo::server {

struct ServerOptions {
  bool help = false;
  std::string host = "127.0.0.1";
  int port = 8780;
  int threads = 64;
  std::string storage = "sqlite";     // sqlite | postgres
  std::string db = "mopo-backend.db"; // the SQLite file
  std::string dsn;                    // libpq connection string; also MOPO_BACKEND_DSN
  std::vector<std::string> titles;    // empty: "mopo"
  std::string sync = "normal";        // normal | full
  int pgWriters = 2;                  // PostgreSQL connections committing at the same time
  double rateTicket = 20;
  double rateAddress = 200;
  int roomsPort = 8781;  // the room service's UDP port on the same host; -1: no room service
  // Re-running the replays of uploaded records: in this many worker processes, or, with checkThreads
  // above 0, on that many threads of the server itself instead.
  int checkProcesses = 4;
  int checkThreads = 0;
  bool uncheckedRecords = false;  // store statistic values as sent, without their replays (trusted tests)
};

std::optional<ServerOptions> parseServerOptions(int argc, char** argv, std::string& error);
const char* serverUsage();

}  // namespace mopo::server

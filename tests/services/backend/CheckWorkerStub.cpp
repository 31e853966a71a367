// A check worker with a stand-in checker, for the check pool's process lanes: besides honest answers
// (even values reach, odd ones do not) it can die, hang, throw or answer garbage mid-check, on the
// statistic's say-so, or print and read as a careless library would.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/net/backend/Protocol.h"
#include "services/backend/CheckPoolProcess.h"

namespace {

using namespace mopo::backend;

// Garbage goes down the pipe to the server itself, where the worker keeps it: its one socket.
void send(const std::string& bytes) {
  for (int fd = 3; fd < 64; ++fd) {
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode)) {
      if (write(fd, bytes.data(), bytes.size()) < 0) _exit(1);
      return;
    }
  }
  _exit(1);
}

class StubChecker final : public RecordChecker {
 public:
  Verdict check(std::string_view statistic, std::int32_t value, std::string_view replay) override {
    if (statistic == "die") raise(SIGKILL);
    if (statistic == "hang") std::this_thread::sleep_for(std::chrono::seconds(60));
    if (statistic == "throw") throw std::runtime_error("the stand-in threw");
    if (statistic == "garbage-length") send("\xff\xff\xff\x7f");
    if (statistic == "garbage-verdict") send(std::string("\x03\x00\x00\x00\x02\x07\x00", 7));
    if (statistic == "print") {
      std::puts("a line a library printed");
      std::fflush(stdout);
      if (std::getchar() != EOF) return Verdict::refuse(refusal::kBadReplay, "read the server's frames");
    }
    if (statistic == "pid") return Verdict::accept(std::to_string(getpid()));
    if (value % 2)
      return Verdict::refuse(refusal::kNotReached, "the run reaches " + std::to_string(value - 1));
    // A long replay is named by its length and ends, which shows it arrived whole.
    if (replay.size() > 64)
      return Verdict::accept(std::string(statistic) + "/" + std::to_string(replay.size()) + "/" +
                             std::string(replay.substr(0, 8)) +
                             std::string(replay.substr(replay.size() - 8)));
    return Verdict::accept(std::string(statistic) + "/" + std::string(replay));
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (!isCheckWorker(argc, argv)) return 2;
  StubChecker checker;
  return serveChecks(checker);
}

#pragma once
// Record checks in child processes: a process lane owns one child, started from the server's own
// executable with a hidden argument, and sends it one job at a time over a socket pair; the child runs
// the checker and answers the verdict.
//
// Frames both ways: a 4-byte little-endian length, then that many bytes, the first of which is the
// frame's kind (1 a job, 2 a verdict; numbers only ever appended). A job: statistic (u16 length, bytes),
// value (i32), replay (u32 length, bytes). A verdict: accepted (u8 0 or 1), reason, message and run (u16
// length, bytes each). Each side reads every length against what is left, and a frame it cannot read is
// a refusal of that job, never a crash.
//
// A child that dies, closes its end, answers garbage or takes longer than the time limit costs its job a
// refusal with the reason and is replaced by a new one at the next job (one that ended while idle costs
// no job); its standard error is the server's, so what it logs lands in the server's log.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/backend/CheckPool.h"

namespace mopo::backend {

// The hidden first argument that makes the server's executable a check worker.
inline constexpr const char* kCheckWorkerFlag = "--check-worker";
// The longest frame either side reads: a job of the largest replay, or a verdict with long messages.
inline constexpr std::size_t kMaxCheckFrameBytes = 64 * 1024;

// How a process lane starts its child.
struct CheckProcess {
  std::string program = "/proc/self/exe";  // this executable, even if its file was replaced since
  std::vector<std::string> args{kCheckWorkerFlag};
  // A 10-minute run checks in well under a second: a child silent this long is stuck.
  std::chrono::milliseconds timeLimit{30'000};
};

// The payload of a frame (its length prefix is added and removed by the pipe's reader and writer).
std::string encodeJobFrame(const CheckJob& job);
std::optional<CheckJob> decodeJobFrame(std::string_view payload);
std::string encodeVerdictFrame(const Verdict& verdict);
std::optional<Verdict> decodeVerdictFrame(std::string_view payload);

class ProcessLane final : public CheckLane {
 public:
  // Starts the child at once, so the first job does not wait for it.
  explicit ProcessLane(CheckProcess how);
  ~ProcessLane() override;
  ProcessLane(const ProcessLane&) = delete;
  ProcessLane& operator=(const ProcessLane&) = delete;

  Verdict check(const CheckJob& job) override;
  // The running child's process id, -1 when there is none.
  pid_t child() const { return pid_.load(); }

 private:
  bool start();
  // Ends the child (closing its end lets a healthy one exit, one that does not is killed) and says how.
  std::string stop(bool kill);
  Verdict failed(const std::string& what, bool kill);
  bool idleChildGone() const;

  CheckProcess how_;
  int fd_ = -1;
  std::atomic<pid_t> pid_{-1};
};

std::vector<std::unique_ptr<CheckLane>> processLanes(const CheckProcess& how, int count);

// Whether argv asks for a check worker (the hidden argument first).
bool isCheckWorker(int argc, char** argv);
// A check worker's whole life on the pipe it was given as standard input and output: ignores SIGINT,
// which the terminal sends to the server's whole group (the server stops its children itself), points
// standard output at standard error, so nothing printed can break a frame, then serves frames.
// Returns the process's exit status.
int serveChecks(RecordChecker& checker);
// Reads jobs from `in`, checks each with `checker` and writes its verdict to `out`, until `in` closes
// (the server is gone): 0 then, 1 when a frame left no way to find the next one.
int serveCheckFrames(RecordChecker& checker, int in, int out);

}  // namespace mopo::backend

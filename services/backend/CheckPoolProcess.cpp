#include "services/backend/CheckPoolProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/net/backend/Protocol.h"
#include "engine/net/rooms/Wire.h"
#include "services/backend/Log.h"

namespace mopo::backend {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kJobFrame = 1;
constexpr std::uint8_t kVerdictFrame = 2;
// A verdict's texts are sentences and short identities: anything longer is cut, so a frame always fits.
constexpr std::size_t kMaxVerdictText = 16 * 1024;

// ---- Frame payloads ------------------------------------------------------------------------------------

using net::rooms::ByteReader;
using net::rooms::ByteWriter;

void putText16(ByteWriter& out, std::string_view text) {
  out.u16(static_cast<std::uint16_t>(text.size()));
  out.bytes(text);
}

std::string text16(ByteReader& in) {
  const auto b = in.take(in.u16());
  return std::string(b.begin(), b.end());
}

ByteReader readerOf(std::string_view data) {
  return ByteReader({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()});
}

std::string asText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// ---- Frames on a descriptor ------------------------------------------------------------------------------

enum class FrameRead { Ok, Closed, TimedOut, Unreadable };

// Milliseconds left until `deadline` for poll, -1 (no limit) without one.
int msLeft(const std::optional<Clock::time_point>& deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

bool waitFor(int fd, short events, const std::optional<Clock::time_point>& deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, msLeft(deadline));
    if (n > 0) return true;
    if (n == 0 && deadline && Clock::now() >= *deadline) return false;
    if (n < 0 && errno != EINTR) return false;
  }
}

// False when the other end is gone (a socket's writes never raise SIGPIPE) or the deadline passed.
bool writeAll(int fd, std::string_view data, const std::optional<Clock::time_point>& deadline) {
  while (!data.empty()) {
    if (deadline && !waitFor(fd, POLLOUT, deadline)) return false;
    ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool writeFrame(int fd, const std::string& payload, const std::optional<Clock::time_point>& deadline) {
  std::vector<std::uint8_t> frame;
  frame.reserve(4 + payload.size());
  ByteWriter out(frame);
  out.u32(static_cast<std::uint32_t>(payload.size()));
  out.bytes(payload);
  return writeAll(fd, std::string_view(reinterpret_cast<const char*>(frame.data()), frame.size()), deadline);
}

// Fills `out` whole. Closed only when the other end closed before the first byte.
FrameRead readAll(int fd, char* out, std::size_t size, const std::optional<Clock::time_point>& deadline) {
  std::size_t got = 0;
  while (got < size) {
    if (deadline && !waitFor(fd, POLLIN, deadline)) return FrameRead::TimedOut;
    ssize_t n = read(fd, out + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == ECONNRESET) n = 0;  // gone with our frame unread: as closed
    if (n < 0) return FrameRead::Unreadable;
    if (n == 0) return got == 0 ? FrameRead::Closed : FrameRead::Unreadable;
    got += static_cast<std::size_t>(n);
  }
  return FrameRead::Ok;
}

FrameRead readFrame(int fd, std::string& payload, const std::optional<Clock::time_point>& deadline) {
  char head[4];
  if (const FrameRead r = readAll(fd, head, sizeof head, deadline); r != FrameRead::Ok) return r;
  const std::uint32_t length = readerOf(std::string_view(head, 4)).u32();
  if (length == 0 || length > kMaxCheckFrameBytes) return FrameRead::Unreadable;
  payload.resize(length);
  const FrameRead r = readAll(fd, payload.data(), length, deadline);
  return r == FrameRead::Closed ? FrameRead::Unreadable : r;  // cut off after its length
}

std::string exitText(int status) {
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  return "ended";
}

}  // namespace

std::string encodeJobFrame(const CheckJob& job) {
  std::vector<std::uint8_t> bytes;
  ByteWriter out(bytes);
  out.u8(kJobFrame);
  putText16(out, job.statistic);
  out.i32(job.value);
  out.u32(static_cast<std::uint32_t>(job.replay.size()));
  out.bytes(job.replay);
  return asText(bytes);
}

std::optional<CheckJob> decodeJobFrame(std::string_view payload) {
  ByteReader r = readerOf(payload);
  if (r.u8() != kJobFrame) return std::nullopt;
  CheckJob job;
  job.statistic = text16(r);
  job.value = r.i32();
  const auto replay = r.take(r.u32());
  job.replay.assign(replay.begin(), replay.end());
  if (!r.ok() || !r.atEnd()) return std::nullopt;
  return job;
}

std::string encodeVerdictFrame(const Verdict& verdict) {
  if (verdict.reason.size() > kMaxVerdictText || verdict.run.size() > kMaxVerdictText)
    return encodeVerdictFrame(
        Verdict::refuse(refusal::kBadReplay, "the check's answer was too long to send"));
  std::vector<std::uint8_t> bytes;
  ByteWriter out(bytes);
  out.u8(kVerdictFrame);
  out.u8(verdict.accepted ? 1 : 0);
  putText16(out, verdict.reason);
  putText16(out, std::string_view(verdict.message).substr(0, kMaxVerdictText));
  putText16(out, verdict.run);
  return asText(bytes);
}

std::optional<Verdict> decodeVerdictFrame(std::string_view payload) {
  ByteReader r = readerOf(payload);
  if (r.u8() != kVerdictFrame) return std::nullopt;
  const std::uint8_t accepted = r.u8();
  Verdict v;
  v.accepted = accepted == 1;
  v.reason = text16(r);
  v.message = text16(r);
  v.run = text16(r);
  if (!r.ok() || !r.atEnd() || accepted > 1) return std::nullopt;
  // Longer texts are never sent (encodeVerdictFrame cuts them).
  for (const std::string* t : {&v.reason, &v.message, &v.run})
    if (t->size() > kMaxVerdictText) return std::nullopt;
  // An acceptance carries no reason and a refusal always one: anything else is no verdict of ours.
  if (v.accepted != v.reason.empty()) return std::nullopt;
  return v;
}

// ---- The server's side ---------------------------------------------------------------------------------

ProcessLane::ProcessLane(CheckProcess how) : how_(std::move(how)) {
  start();
}

ProcessLane::~ProcessLane() {
  stop(false);
}

namespace {

// A descriptor of ours at 3 or above, so the child's standard input and output cannot land on it.
int aboveStandard(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  close(fd);
  return moved;
}

// In the child between fork and exec: every descriptor from 3 up closes but `keep`.
void closeAllBut(int keep, long openMax) {
  const bool closed = (keep == 3 || close_range(3, static_cast<unsigned>(keep) - 1, 0) == 0) &&
                      close_range(static_cast<unsigned>(keep) + 1, ~0U, 0) == 0;
  if (!closed)
    for (long fd = 3; fd < openMax; ++fd)
      if (fd != keep) close(static_cast<int>(fd));
}

}  // namespace

bool ProcessLane::start() {
  int ends[2], report[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    logLine(std::string("cannot make a check process's pipe: ") + std::strerror(errno));
    return false;
  }
  // The child writes why exec failed down `report`; a successful exec closes it unwritten.
  if (pipe2(report, O_CLOEXEC) != 0) {
    logLine(std::string("cannot make a check process's pipe: ") + std::strerror(errno));
    close(ends[0]), close(ends[1]);
    return false;
  }
  for (int* fd : {&ends[0], &ends[1], &report[0], &report[1]}) *fd = aboveStandard(*fd);
  // Everything the child needs is made before fork: a multi-threaded parent's child may only make
  // async-signal-safe calls until exec.
  std::vector<char*> argv;
  argv.push_back(how_.program.data());
  for (auto& a : how_.args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const long openMax = std::min(sysconf(_SC_OPEN_MAX), 65536L);
  const pid_t pid = fork();
  const int forkError = errno;
  if (pid == 0) {
    dup2(ends[1], 0);
    dup2(ends[1], 1);
    // Only the pipe and standard error go with it: no socket, database or other child's pipe.
    closeAllBut(report[1], openMax);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);  // the server's threads are born with signals blocked
    execv(argv[0], argv.data());
    const int why = errno;
    [[maybe_unused]] const ssize_t told = write(report[1], &why, sizeof why);
    _exit(127);
  }
  close(ends[1]);
  close(report[1]);
  int why = 0;
  ssize_t told = 0;
  while (pid > 0 && (told = read(report[0], &why, sizeof why)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (pid < 0 || told > 0) {
    const std::string reason = std::strerror(pid < 0 ? forkError : why);
    if (pid > 0) waitpid(pid, nullptr, 0);
    logLine("cannot start the check process " + how_.program + ": " + reason);
    close(ends[0]);
    return false;
  }
  fd_ = ends[0];
  pid_ = pid;
  return true;
}

std::string ProcessLane::stop(bool kill) {
  const pid_t pid = pid_.exchange(-1);
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (pid < 0) return "gone";
  int status = 0;
  if (kill) ::kill(pid, SIGKILL);
  // A healthy child sees its pipe close and exits; one still there after a second is killed.
  for (int i = 0; i < 100 && !kill; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return exitText(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return exitText(status);
}

bool ProcessLane::idleChildGone() const {
  // An idle child writes nothing: its end readable means closed, or garbage it had no call to send.
  pollfd p{fd_, POLLIN, 0};
  return poll(&p, 1, 0) != 0;
}

Verdict ProcessLane::failed(const std::string& what, bool kill) {
  const pid_t pid = pid_.load();
  const std::string end = stop(kill);
  logLine("check process " + std::to_string(pid) + ": " + what + " (" + end + "); a new one takes its place");
  return Verdict::refuse(refusal::kBadReplay, "the check of the replay did not finish: " + what);
}

Verdict ProcessLane::check(const CheckJob& job) {
  const std::string payload = encodeJobFrame(job);
  if (job.statistic.size() > kMaxStatisticNameBytes || payload.size() > kMaxCheckFrameBytes)
    return Verdict::refuse(refusal::kBadReplay, "the replay is too large to check");
  // A child that ended while idle costs no job: it is replaced before this one goes out.
  if (pid_ >= 0 && idleChildGone()) {
    const pid_t pid = pid_.load();
    logLine("check process " + std::to_string(pid) + ": " + stop(true) +
            " between checks; a new one takes its place");
  }
  if (pid_ < 0 && !start())
    return Verdict::refuse(refusal::kBusy, "the server cannot check records now; send it again later");
  const auto deadline = Clock::now() + how_.timeLimit;
  if (!writeFrame(fd_, payload, deadline)) return failed("the checking process took no job", true);
  std::string answer;
  switch (readFrame(fd_, answer, deadline)) {
    case FrameRead::Ok:
      break;
    case FrameRead::TimedOut:
      return failed("no answer within " + std::to_string(how_.timeLimit.count()) + " ms", true);
    case FrameRead::Closed:
      return failed("the checking process died during the check", false);
    case FrameRead::Unreadable:
      return failed("an answer that could not be read", true);
  }
  if (auto v = decodeVerdictFrame(answer)) return *v;
  return failed("an answer that could not be read", true);
}

std::vector<std::unique_ptr<CheckLane>> processLanes(const CheckProcess& how, int count) {
  std::vector<std::unique_ptr<CheckLane>> lanes;
  for (int i = 0; i < std::max(1, count); ++i) lanes.push_back(std::make_unique<ProcessLane>(how));
  return lanes;
}

// ---- The child's side ------------------------------------------------------------------------------------

bool isCheckWorker(int argc, char** argv) {
  return argc >= 2 && std::string_view(argv[1]) == kCheckWorkerFlag;
}

int serveChecks(RecordChecker& checker) {
  signal(SIGINT, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);  // a write to a server that is gone fails, and the loop ends
  // The pipe moves off standard input and output: whatever else the game reads or prints meets
  // /dev/null and the log, never the frames.
  const int in = fcntl(0, F_DUPFD_CLOEXEC, 3);
  const int out = fcntl(1, F_DUPFD_CLOEXEC, 3);
  const int none = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (in < 0 || out < 0 || none < 0 || dup2(none, 0) < 0 || dup2(2, 1) < 0) {
    logLine(std::string("check worker: cannot set up its pipe: ") + std::strerror(errno));
    return 1;
  }
  close(none);
  return serveCheckFrames(checker, in, out);
}

int serveCheckFrames(RecordChecker& checker, int in, int out) {
  CheckerLane lane(checker);
  std::string payload;
  for (;;) {
    switch (readFrame(in, payload, std::nullopt)) {
      case FrameRead::Closed:
        return 0;
      case FrameRead::Ok:
        break;
      default:
        // Without a readable length there is no finding the next frame: answer this one, then leave.
        logLine("check worker " + std::to_string(getpid()) + ": a job frame that could not be read");
        writeFrame(out, encodeVerdictFrame(Verdict::refuse(refusal::kBadReplay, "the job could not be read")),
                   std::nullopt);
        return 1;
    }
    const std::optional<CheckJob> job = decodeJobFrame(payload);
    const Verdict v =
        job ? lane.check(*job) : Verdict::refuse(refusal::kBadReplay, "the job could not be read");
    if (!writeFrame(out, encodeVerdictFrame(v), std::nullopt)) return 1;
  }
}

}  // namespace mopo::backend

// Record checks in worker processes: the frames between the server and a worker, a worker reading
// what it cannot trust, and process lanes on a real child (a stand-in checker that can also die, hang
// or answer garbage) whose failures cost one job a refusal and never the next one.
#include "services/backend/CheckPoolProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/backend/Protocol.h"
#include "services/backend/CheckPool.h"

namespace mopo::backend {
namespace {

// A replay's bytes as they travel: zeros, 0xff and a length byte of their own.
const std::string kReplayBytes("R\0\xff\x04pedal\n\0", 12);

CheckProcess stub(std::chrono::milliseconds timeLimit = std::chrono::seconds(30)) {
  return CheckProcess{MOPO_CHECK_WORKER_STUB, {kCheckWorkerFlag}, timeLimit};
}

bool sameVerdict(const Verdict& a, const Verdict& b) {
  return a.accepted == b.accepted && a.reason == b.reason && a.message == b.message && a.run == b.run;
}

TEST(CheckFrames, ReadBackWhatWasWrittenAndNothingElse) {
  for (const CheckJob& job : {CheckJob{"0", 120, kReplayBytes}, CheckJob{"", -7, ""},
                              CheckJob{std::string(kMaxStatisticNameBytes, 's'), INT32_MIN,
                                       std::string(kMaxReplayBytes, '\xff')}}) {
    const auto back = decodeJobFrame(encodeJobFrame(job));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->statistic, job.statistic);
    EXPECT_EQ(back->value, job.value);
    EXPECT_EQ(back->replay, job.replay);
  }
  for (const Verdict& v :
       {Verdict::accept(), Verdict::accept("3:0:3035"), Verdict::refuse(refusal::kNotReached, "reaches 5")}) {
    const auto back = decodeVerdictFrame(encodeVerdictFrame(v));
    ASSERT_TRUE(back);
    EXPECT_TRUE(sameVerdict(*back, v));
  }
  // A long message is cut to fit a frame; the verdict stays.
  const auto longMessage =
      decodeVerdictFrame(encodeVerdictFrame(Verdict::refuse(refusal::kBadReplay, std::string(1 << 20, 'm'))));
  ASSERT_TRUE(longMessage);
  EXPECT_EQ(longMessage->reason, refusal::kBadReplay);
  EXPECT_LT(encodeVerdictFrame(*longMessage).size(), kMaxCheckFrameBytes);

  // Every frame cut short anywhere, or with a byte too many, reads as nothing.
  const std::string job = encodeJobFrame({"0", 120, kReplayBytes});
  const std::string verdict = encodeVerdictFrame(Verdict::refuse(refusal::kNotReached, "reaches 5"));
  for (std::size_t n = 0; n < job.size(); ++n) EXPECT_FALSE(decodeJobFrame(job.substr(0, n))) << n;
  for (std::size_t n = 0; n < verdict.size(); ++n)
    EXPECT_FALSE(decodeVerdictFrame(verdict.substr(0, n))) << n;
  EXPECT_FALSE(decodeJobFrame(job + 'x'));
  EXPECT_FALSE(decodeVerdictFrame(verdict + 'x'));

  struct Case {
    const char* what;
    std::string payload;
  } verdicts[] = {
      {"a job where a verdict belongs", job},
      {"accepted neither 0 nor 1", std::string("\x02\x02\x00\x00\x00\x00\x00\x00", 8)},
      {"accepted with a reason", std::string("\x02\x01\x01\x00r\x00\x00\x00\x00", 9)},
      {"refused without one", std::string("\x02\x00\x00\x00\x00\x00\x00\x00", 8)},
      {"a text longer than the frame", std::string("\x02\x00\xff\xff", 4) + "busy"},
      {"a message longer than any sent", std::string("\x02\x00\x03\x00"
                                                     "bad"
                                                     "\x68\x42",
                                                     9) +
                                             std::string(0x4268, 'm') + std::string(2, '\0')},
  };
  for (const auto& c : verdicts) EXPECT_FALSE(decodeVerdictFrame(c.payload)) << c.what;
  EXPECT_FALSE(decodeJobFrame(verdict));
  EXPECT_FALSE(
      decodeJobFrame(std::string("\x01\x01\x00"
                                 "0"
                                 "\x78\x00\x00\x00"
                                 "\xff\xff\xff\xff",
                                 12)))
      << "a replay longer than the frame";
}

// Counts its checks; even values reach, odd ones do not.
class CountingChecker final : public RecordChecker {
 public:
  Verdict check(std::string_view statistic, std::int32_t value, std::string_view) override {
    ++checks;
    if (value % 2) return Verdict::refuse(refusal::kNotReached, "odd");
    return Verdict::accept(std::string(statistic));
  }
  int checks = 0;
};

std::string framed(const std::string& payload) {
  const auto n = static_cast<std::uint32_t>(payload.size());
  std::string out{static_cast<char>(n & 0xff), static_cast<char>((n >> 8) & 0xff),
                  static_cast<char>((n >> 16) & 0xff), static_cast<char>(n >> 24)};
  return out + payload;
}

// What a worker answers to `input`, and how it ended.
struct Served {
  std::vector<Verdict> verdicts;
  int status = -1;
  bool leftover = false;  // bytes after the last whole verdict
};

Served serve(const std::string& input) {
  int in[2], out[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  CountingChecker checker;
  Served s;
  std::thread worker([&] {
    s.status = serveCheckFrames(checker, in[0], out[1]);
    close(out[1]);
  });
  std::thread feeder([&] {
    [[maybe_unused]] const auto written = write(in[1], input.data(), input.size());
    close(in[1]);
  });
  std::string answer;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
  worker.join();
  feeder.join();
  close(in[0]);
  close(out[0]);
  std::string_view rest(answer);
  while (rest.size() >= 4) {
    const std::uint32_t n = static_cast<unsigned char>(rest[0]) | static_cast<unsigned char>(rest[1]) << 8 |
                            static_cast<unsigned char>(rest[2]) << 16 |
                            static_cast<std::uint32_t>(static_cast<unsigned char>(rest[3])) << 24;
    if (rest.size() < 4 + n) break;
    auto v = decodeVerdictFrame(rest.substr(4, n));
    EXPECT_TRUE(v) << "the worker wrote a frame of no verdict";
    if (v) s.verdicts.push_back(*v);
    rest.remove_prefix(4 + n);
  }
  s.leftover = !rest.empty();
  return s;
}

TEST(CheckWorker, RefusesWhatItCannotReadAndGoesOnWhileItCanFindTheNextFrame) {
  const std::string good = framed(encodeJobFrame({"0", 4, kReplayBytes}));
  const std::string odd = framed(encodeJobFrame({"0", 5, kReplayBytes}));
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::string> reasons;  // of the verdicts in order; "" accepted
    int status;
  } cases[] = {
      {"jobs until the server goes", good + odd + good, {"", refusal::kNotReached, ""}, 0},
      {"nothing at all", "", {}, 0},
      {"a frame of no job, then a job",
       framed("\x01garbage") + framed(encodeVerdictFrame(Verdict::accept())) + good,
       {refusal::kBadReplay, refusal::kBadReplay, ""},
       0},
      {"a length over the limit",
       good + std::string("\xff\xff\xff\x7f", 4) + good,
       {"", refusal::kBadReplay},
       1},
      {"a frame of no bytes", std::string(4, '\0') + good, {refusal::kBadReplay}, 1},
      {"a frame cut short", good + good.substr(0, good.size() - 3), {"", refusal::kBadReplay}, 1},
      {"a length cut short", good + "\x10\x00", {"", refusal::kBadReplay}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Served s = serve(c.input);
    EXPECT_EQ(s.status, c.status);
    EXPECT_FALSE(s.leftover);
    std::vector<std::string> reasons;
    for (const auto& v : s.verdicts) reasons.push_back(v.reason);
    EXPECT_EQ(reasons, c.reasons);
  }
}

TEST(ProcessLane, VerdictsOfTheChildArriveAsItGaveThem) {
  ProcessLane lane(stub());
  ASSERT_GT(lane.child(), 0);
  struct Case {
    CheckJob job;
    Verdict verdict;
  } cases[] = {
      {{"0", 4, kReplayBytes}, Verdict::accept("0/" + kReplayBytes)},
      {{"0", 5, kReplayBytes}, Verdict::refuse(refusal::kNotReached, "the run reaches 4")},
      {{"throw", 2, ""},
       Verdict::refuse(refusal::kBadReplay, "the replay could not be run: the stand-in threw")},
      // What the checker prints goes to the log and what it reads is empty: the frames are untouched.
      {{"print", 2, "p"}, Verdict::accept("print/p")},
      {{"7", -2, "first..." + std::string(kMaxReplayBytes - 16, '\0') + "...last!"},
       Verdict::accept("7/" + std::to_string(kMaxReplayBytes) + "/first......last!")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job.statistic + " = " + std::to_string(c.job.value));
    const Verdict v = lane.check(c.job);
    EXPECT_TRUE(sameVerdict(v, c.verdict)) << v.reason << ": " << v.message;
  }
  // One child served them all: a refusal or an exception in the checker is no failure of the child.
  EXPECT_EQ(lane.check({"pid", 0, ""}).run, std::to_string(lane.child()));
}

TEST(ProcessLane, AChildThatFailsMidCheckCostsThatJobARefusalAndANewChildTakesTheNext) {
  struct Case {
    const char* statistic;
    std::chrono::milliseconds timeLimit;
    const char* says;
  } cases[] = {
      {"die", std::chrono::seconds(30), "died during the check"},
      {"hang", std::chrono::milliseconds(300), "no answer within 300 ms"},
      {"garbage-length", std::chrono::seconds(30), "could not be read"},
      {"garbage-verdict", std::chrono::seconds(30), "could not be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statistic);
    ProcessLane lane(stub(c.timeLimit));
    const pid_t first = lane.child();
    const Verdict failed = lane.check({c.statistic, 2, kReplayBytes});
    EXPECT_FALSE(failed.accepted);
    EXPECT_EQ(failed.reason, refusal::kBadReplay);
    EXPECT_NE(failed.message.find(c.says), std::string::npos) << failed.message;
    EXPECT_EQ(lane.child(), -1);
    EXPECT_NE(kill(first, 0), 0) << "the failed child was left running or unreaped";
    const Verdict next = lane.check({"pid", 0, ""});
    EXPECT_TRUE(next.accepted) << next.message;
    EXPECT_EQ(next.run, std::to_string(lane.child()));
    EXPECT_NE(lane.child(), first);
  }
}

TEST(ProcessLane, AChildKilledFromOutsideMidCheckCostsOnlyThatJob) {
  ProcessLane lane(stub());
  const pid_t child = lane.child();
  Verdict hung;
  std::thread check([&] { hung = lane.check({"hang", 2, ""}); });
  // Whether the job has reached the child yet or not, killing it must refuse this job and only it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  kill(child, SIGKILL);
  check.join();
  EXPECT_FALSE(hung.accepted);
  EXPECT_EQ(hung.reason, refusal::kBadReplay);
  EXPECT_EQ(lane.check({"0", 2, ""}).run, "0/");
}

TEST(ProcessLane, AChildThatEndedWhileIdleCostsNoJob) {
  ProcessLane lane(stub());
  ASSERT_TRUE(lane.check({"0", 2, ""}).accepted);
  const pid_t child = lane.child();
  kill(child, SIGKILL);
  // Ended, not yet reaped: its end of the pipe is closed.
  for (int i = 0; i < 500; ++i) {
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    if (text.empty() || text.find(") Z") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const Verdict v = lane.check({"0", 2, "r"});
  EXPECT_TRUE(v.accepted) << v.message;
  EXPECT_NE(lane.child(), child);
}

TEST(CheckPool, GivesEachJobItsOwnVerdictFromWorkerProcesses) {
  CheckPool pool(processLanes(stub(), 3), 16);
  std::vector<CheckJob> jobs;
  for (int i = 0; i < 12; ++i) jobs.push_back({std::to_string(i), i, "r" + std::to_string(i)});
  jobs.push_back({"die", 2, ""});
  const auto verdicts = pool.checkAll(jobs);
  ASSERT_EQ(verdicts.size(), jobs.size());
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(verdicts[i].accepted, i % 2 == 0);
    EXPECT_EQ(verdicts[i].run, i % 2 ? "" : std::to_string(i) + "/r" + std::to_string(i));
  }
  EXPECT_EQ(verdicts.back().reason, refusal::kBadReplay);
  EXPECT_TRUE(pool.checkAll({{"0", 2, ""}, {"1", 2, ""}, {"2", 2, ""}, {"3", 2, ""}})[3].accepted);
}

TEST(ProcessLane, TheChildKeepsOnlyItsPipeAndStandardErrorAndIgnoresTheTerminalsInterrupt) {
  // A pipe the server holds open without close-on-exec, as a library might leave one.
  int leaked[2];
  ASSERT_EQ(pipe(leaked), 0);
  const auto target = [](const std::string& fd) {
    std::error_code e;
    return std::filesystem::read_symlink(fd, e).string();
  };
  const std::string leakedPipe = target("/proc/self/fd/" + std::to_string(leaked[0]));
  ProcessLane lane(stub());
  close(leaked[0]);
  close(leaked[1]);
  ASSERT_TRUE(lane.check({"0", 2, ""}).accepted);  // past exec: its descriptors are final
  // Standard input reads /dev/null, output and error are the log, and the pipe twice (in and out).
  std::multiset<std::string> held;
  std::string pipe;
  for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(lane.child()) + "/fd")) {
    const std::string t = target(e.path());
    held.insert(t);
    if (t.starts_with("socket:")) pipe = t;
  }
  const std::string log = target("/proc/self/fd/2");
  EXPECT_EQ(held, (std::multiset<std::string>{"/dev/null", log, log, pipe, pipe}));
  EXPECT_EQ(held.count(leakedPipe), 0u);
  const pid_t child = lane.child();
  kill(child, SIGINT);
  EXPECT_TRUE(lane.check({"0", 2, ""}).accepted);
  EXPECT_EQ(lane.child(), child);
}

// A server started with its standard input and output closed gets them back as its first new
// descriptors, the pipe's ends among them: the child's must still be its pipe.
TEST(ProcessLane, AServerWithoutStandardInputOrOutputStillGivesItsChildThePipe) {
  const int in = dup(0), out = dup(1);
  ASSERT_GE(in, 0);
  ASSERT_GE(out, 0);
  close(0);
  close(1);
  auto lane = std::make_unique<ProcessLane>(stub());
  dup2(in, 0);
  dup2(out, 1);
  close(in);
  close(out);
  const Verdict v = lane->check({"0", 2, "r"});
  EXPECT_TRUE(v.accepted) << v.message;
  EXPECT_EQ(v.run, "0/r");
}

TEST(ProcessLane, AProgramThatCannotStartRefusesItsJobsAsBusy) {
  ProcessLane lane(CheckProcess{"/nonexistent/mopo-server", {kCheckWorkerFlag}, std::chrono::seconds(30)});
  EXPECT_EQ(lane.child(), -1);
  for (int i = 0; i < 2; ++i) {
    const Verdict v = lane.check({"0", 2, ""});
    EXPECT_FALSE(v.accepted);
    EXPECT_EQ(v.reason, refusal::kBusy);
    EXPECT_EQ(lane.child(), -1);
  }
}

}  // namespace
}  // namespace mopo::backend

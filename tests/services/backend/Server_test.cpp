// The back-end over HTTP: the in-process server's answers, and the mopo-server executable itself,
// including a kill -9 that must lose no acknowledged write.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Engines.h"
#include "services/backend/EmbeddedBackend.h"
#include "services/backend/HttpServer.h"
#include "services/backend/Service.h"
#include "services/rooms/RoomTestClient.h"

// Tests the back-end from outside, first through HttpServer and EmbeddedBackend in the test's own
// process, then through the mopo-server executable run as a child. ServerProcess starts that child
// and blocks until it has printed its addresses, so a test can connect as soon as the object
// exists; a url() left empty means the start failed. Runs that end by themselves go through
// runServer, which collects output and exit status. The tests of worker and data survival signal
// the child, reap it, and then look at /proc or start a second server on the same database.
// posix_spawn takes the environment declared here, so the child inherits the test's own.
extern char** environ;

namespace mopo::backend {
namespace {

using test::BothEngines;
using test::EngineNames;

TEST(HttpServer, EveryAnswerIsJsonWithADateHeader) {
  const std::string db = test::SqliteEngine::fresh();
  auto storage = test::SqliteEngine::open(db);
  SystemClock clock;
  Service service(*storage, clock, {});
  // The address is known only once start() has succeeded, which is why the client is built from
  // url() after it.
  HttpServer server(service, {"127.0.0.1", 0, 4});
  ASSERT_TRUE(server.start());
  httplib::Client client(server.url());
  // The blanks are not valid JSON either, so expecting 413 and not 400 for this body also pins the
  // order of the checks: size comes before parsing.
  const std::string big(kMaxBodyBytes + 1, ' ');
  struct Case {
    const char* what;
    bool post;
    const char* path;
    std::string body;
    int status;
    const char* code;  // empty for a success
  } cases[] = {
      {"the date source's GET", false, "/", "", 200, ""},
      {"login", true, path::kLogin, R"({"title":"mopo","customId":"player-one","create":true})", 200, ""},
      {"not JSON", true, path::kLogin, "{", 400, code::kBadJson},
      {"GET of a POST request", false, path::kLogin, "", 404, code::kNotFound},
      {"unknown path", true, "/v2/login", "{}", 404, code::kNotFound},
      {"no ticket", true, path::kLeaderboard, R"({"statistic":"0","start":0,"count":10})", 401, code::kUnauthorized},
      {"too large", true, path::kLogin, big, 413, code::kBodyTooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto res = c.post ? client.Post(c.path, c.body, "application/json") : client.Get(c.path);
    // The httplib result is empty when no answer arrived at all, so this must stop the test before
    // the lines below dereference it.
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->get_header_value_count("Date"), 1u);
    EXPECT_TRUE(res->get_header_value("Date").ends_with(" GMT"));
    // With exceptions turned off, a body that does not parse becomes a discarded value. That is
    // not an object, so the assertion below fails and prints the body.
    const Json body = Json::parse(res->body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << res->body;
    if (*c.code) {
      EXPECT_EQ(body["error"], c.code);
    }
  }
  // Taken down from user to used: the server stops handing requests to the service, then the
  // storage under the service closes, then the database is discarded.
  server.stop();
  storage.reset();
  test::SqliteEngine::discard(db);
}

TEST(EmbeddedBackend, ServesOnAFreeLoopbackPortOrSaysItCannot) {
  // The inner scope destroys the running back-end before its database is discarded at the end of
  // the test.
  const std::string db = test::SqliteEngine::fresh();
  {
    EmbeddedBackend backend(db);
    ASSERT_TRUE(backend.running());
    EXPECT_TRUE(backend.url().starts_with("http://127.0.0.1:"));
    httplib::Client client(backend.url());
    auto res = client.Get("/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_TRUE(res->has_header("Date"));
  }
  // The folder does not exist, so the database cannot be created there. The failure shows as
  // running() being false and an empty url(), not as an exception.
  EmbeddedBackend broken("/nonexistent-folder/backend.db");
  EXPECT_FALSE(broken.running());
  EXPECT_EQ(broken.url(), "");
  test::SqliteEngine::discard(db);
}

// A mopo-server process whose first lines of output tell its addresses. Its room service takes any
// free port, so servers of tests running side by side do not meet.
class ServerProcess {
 public:
  // Returns once the child has printed its two address lines or its output has ended. Nothing is
  // thrown on failure: url_ stays empty and roomsPort_ stays 0, and the tests assert on those.
  explicit ServerProcess(std::vector<std::string> args) {
    args.insert(args.begin(), MOPO_SERVER_BINARY);
    args.insert(args.end(), {"--rooms-port", "0"});
    std::vector<char*> argv;
    // The pointers refer into the strings of args, so they are taken after the last insert, which
    // could have moved the strings. The array ends with a null pointer, as posix_spawn requires.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe. Its standard error is left
    // alone and still goes to the test's own.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its copy of the write end. While it is open the pipe never reports
    // its end, and fgets below would block forever if the child exited without printing.
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[256] = {};
    if (pid_ > 0 && f && std::fgets(line, sizeof line, f)) {
      std::string text = line;
      if (text.starts_with("listening on ")) url_ = text.substr(13, text.find_last_not_of("\r\n") - 12);
      if (std::fgets(line, sizeof line, f)) {
        text = line;
        // The port follows the last colon, and atoi stops at the line break: a line ending in
        // ":5000\n" gives 5000.
        if (text.starts_with("rooms on udp ")) roomsPort_ = std::atoi(text.substr(text.rfind(':') + 1).c_str());
      }
    }
    if (f) std::fclose(f);
  }
  // Does nothing when a test has already called kill(), since that resets pid_ to -1. Otherwise
  // the child is ended and reaped here, also when a failed ASSERT leaves the test early.
  ~ServerProcess() { kill(SIGTERM); }

  const std::string& url() const { return url_; }
  int roomsPort() const { return roomsPort_; }
  pid_t pid() const { return pid_; }
  // Sends the signal and waits for the process to end; returns its wait status.
  int kill(int sig) {
    // The guard matters beyond saving a call: ::kill with -1 would signal every process the user
    // may signal, and with 0 the test's whole process group.
    if (pid_ <= 0) return -1;
    ::kill(pid_, sig);
    int status = 0;
    waitpid(pid_, &status, 0);
    // Once reaped, the number may be given to another process, so it is forgotten and a second
    // call cannot hit a stranger.
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  std::string url_;
  int roomsPort_ = 0;
};

// Runs the executable through the shell and waits for it to end, so it suits only runs that exit
// by themselves. Arguments are joined with blanks and not quoted, so they must hold nothing the
// shell would interpret. Standard error is merged into the output. The pipe is drained even when
// no output is wanted, and -1 means the shell could not be started.
int runServer(const std::vector<std::string>& args, std::string* output = nullptr) {
  std::string command = MOPO_SERVER_BINARY;
  for (const auto& a : args) command += " " + a;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  char buf[512];
  while (p && std::fgets(buf, sizeof buf, p))
    if (output) *output += buf;
  return p ? WEXITSTATUS(pclose(p)) : -1;
}

TEST(MopoServer, HelpListsTheFlagsAndBadFlagsAreRefused) {
  std::string help;
  EXPECT_EQ(runServer({"--help"}, &help), 0);
  for (const char* flag : {"--host", "--port", "--threads", "--storage", "--db", "--dsn", "--title", "--rate-ticket",
                           "--rate-address", "--sync", "--pg-writers", "--check-processes", "--check-threads",
                           "--unchecked-records"})
    EXPECT_NE(help.find(flag), std::string::npos) << flag;
  EXPECT_NE(help.find("--rooms-port"), std::string::npos);
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {{{"--bogus", "1"}, "unknown flag"},
               {{"--port", "70000"}, "bad value"},
               {{"--storage", "mysql"}, "bad value"},
               {{"--storage", "postgres"}, "needs --dsn"},
               {{"--check-threads", "0"}, "bad value"},
               {{"--check-processes", "0"}, "bad value"},
               {{"--check-processes", "2", "--check-threads", "2"}, "one or the other"},
               {{"--pg-writers", "17"}, "bad value"}};
  // Each refused command line has to end the process with status 2 before it starts serving, since
  // runServer would otherwise keep waiting for the end of its output.
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(runServer(c.args, &out), 2) << c.args[0];
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
  }
}

// One process serves both: the back-end over HTTP and the room service on its own UDP port.
TEST(MopoServer, ServesTheBackEndAndTheRoomService) {
  const std::string db = test::SqliteEngine::fresh();
  ServerProcess server({"--port", "0", "--db", db});
  ASSERT_FALSE(server.url().empty());
  ASSERT_GT(server.roomsPort(), 0);
  httplib::Client http(server.url());
  auto res = http.Get("/");
  ASSERT_TRUE(res);
  EXPECT_TRUE(res->has_header("Date"));
  rooms::test::RoomTestClient rider(static_cast<std::uint16_t>(server.roomsPort()));
  EXPECT_TRUE(rider.hello("rider"));
  EXPECT_TRUE(rider.create("x0t-Server").has_value());
  // The server is stopped and reaped before its database is discarded, so nothing has it open by
  // then.
  server.kill(SIGTERM);
  test::SqliteEngine::discard(db);
}

// A file that cannot be opened reads as an empty string. ended() relies on this to recognise a
// process whose /proc entry is gone.
std::string readText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The check workers a server has started: its children whose command line is the worker's.
std::vector<pid_t> checkWorkersOf(pid_t server) {
  std::vector<pid_t> out;
  std::error_code e;
  // Linux lists children per thread, under the thread that started them, so all threads of the
  // server are visited. The error code turns a server that is already gone into an empty walk.
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(server) + "/task", e)) {
    std::istringstream children(readText(task.path() / "children"));
    for (pid_t child; children >> child;)
      if (readText("/proc/" + std::to_string(child) + "/cmdline").find("--check-worker") != std::string::npos)
        out.push_back(child);
  }
  return out;
}

// Gone, or ended and waiting for whoever took the orphan over to reap it.
bool ended(pid_t pid) {
  // The state letter comes after the command name, which stands in parentheses and may itself
  // contain blanks or parentheses, hence the search for the last one. In "123 (mopo) Z 1" that is
  // index 9, and index 11 holds the Z of a zombie.
  const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  return stat.empty() || (close != std::string::npos && stat.substr(close + 2, 1) == "Z");
}

// The server checks records in worker processes of its own, which never outlive it: it ends them when
// it stops, and a worker whose server was killed ends when its pipe closes.
TEST(MopoServer, ItsCheckWorkersEndWithItHoweverItEnds) {
  for (int sig : {SIGINT, SIGTERM, SIGKILL}) {
    SCOPED_TRACE(strsignal(sig));
    const std::string db = test::SqliteEngine::fresh();
    ServerProcess server({"--port", "0", "--db", db, "--check-processes", "2"});
    ASSERT_FALSE(server.url().empty());
    std::vector<pid_t> workers;
    // Workers may appear after the addresses are printed, so this polls for up to 500 x 10 ms = 5
    // s. Their ids must be collected before the kill, because the server's /proc entry is the way
    // to find them.
    for (int i = 0; i < 500 && workers.size() < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      workers = checkWorkersOf(server.pid());
    }
    ASSERT_EQ(workers.size(), 2u);
    const int status = server.kill(sig);
    // SIGINT and SIGTERM must lead to an orderly exit with status 0. SIGKILL cannot be handled, so
    // no exit status is expected from it.
    if (sig != SIGKILL) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    for (pid_t w : workers) {
      // The workers are not children of the test, so waitpid cannot wait for them; their state is
      // polled for up to 5 s each.
      for (int i = 0; i < 500 && !ended(w); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_TRUE(ended(w)) << "worker " << w << " outlived its server";
    }
    test::SqliteEngine::discard(db);
  }
}

template <typename E>
class KillNine : public ::testing::Test {};
TYPED_TEST_SUITE(KillNine, BothEngines, EngineNames);

// Writers keep sending rising values; the server is killed mid-flight; after a restart every value
// that was acknowledged is on the board (the board keeps the highest, so at least that value).
TYPED_TEST(KillNine, LosesNoAcknowledgedWrite) {
  const std::string where = TypeParam::fresh();
  if (where.empty()) GTEST_SKIP() << "PostgreSQL 15 is not installed";
  const bool pg = std::string(TypeParam::kName) == "postgres";
  // Durability, not the check of records: the values go up without replays.
  std::vector<std::string> args = {"--port", "0", "--threads", "16", "--rate-ticket", "0", "--rate-address", "0",
                                   "--unchecked-records"};
  if (pg) args.insert(args.end(), {"--storage", "postgres", "--dsn", where});
  else args.insert(args.end(), {"--db", where});

  constexpr int kWriters = 8;
  std::vector<std::string> tickets(kWriters);
  // Slot w is written by writer w alone and holds the last value answered with 200. The main
  // thread reads these after the join. 0 means nothing was acknowledged, as the values sent start
  // at 1.
  std::vector<std::atomic<int>> acked(kWriters);
  std::vector<std::atomic<bool>> created(kWriters);
  {
    ServerProcess server(args);
    ASSERT_FALSE(server.url().empty());
    std::atomic<bool> stop{false};
    std::atomic<int> total{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
      writers.emplace_back([&, w] {
        httplib::Client c(server.url());
        // Bounds the wait for an answer, so that a writer cannot hold up the join for long.
        c.set_read_timeout(5, 0);
        const std::string id = "writer-" + std::to_string(w);
        auto login = c.Post(path::kLogin, Json{{"title", "mopo"}, {"customId", id}, {"create", true}}.dump(), "application/json");
        if (!login || login->status != 200) return;
        created[w] = true;
        const httplib::Headers auth = {{"Authorization", "Bearer " + Json::parse(login->body)["ticket"].get<std::string>()}};
        for (int v = 1; !stop && v < 1'000'000; ++v) {
          auto r = c.Post(path::kStatistics, auth, Json{{"statistics", {{{"name", "0"}, {"value", v}}}}}.dump(),
                          "application/json");
          // The request cut off by the kill ends here without touching acked, although the server
          // may already have stored its value.
          if (!r || r->status != 200) return;
          acked[w] = v;
          ++total;
        }
      });
    }
    // Bounded: kill after 300 acknowledged writes or 10 s, whichever comes first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (total < 300 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // kill() returns when the process is dead, so the remaining writers fail on their next
    // request. They are joined before the assertions, since an early return would destroy joinable
    // threads and terminate the test program.
    const int status = server.kill(SIGKILL);
    stop = true;
    for (auto& t : writers) t.join();
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(total.load(), 300);
  }
  // The same arguments mean the same database, but port 0 may yield another port, so the address
  // is read anew.
  ServerProcess again(args);
  ASSERT_FALSE(again.url().empty());
  httplib::Client c(again.url());
  for (int w = 0; w < kWriters; ++w) {
    SCOPED_TRACE(w);
    // With create false, an account that was lost shows up as an error and is not silently made
    // again.
    auto login = c.Post(path::kLogin, Json{{"title", "mopo"}, {"customId", "writer-" + std::to_string(w)}, {"create", false}}.dump(),
                        "application/json");
    ASSERT_TRUE(login);
    if (!created[w]) continue;  // killed before this writer's account was acknowledged
    ASSERT_EQ(login->status, 200) << login->body;  // it was acknowledged, so it is there
    const httplib::Headers auth = {{"Authorization", "Bearer " + Json::parse(login->body)["ticket"].get<std::string>()}};
    auto board = c.Post(path::kLeaderboard, auth, R"({"statistic":"0","start":0,"count":1})", "application/json");
    ASSERT_TRUE(board && board->status == 200);
    const Json own = Json::parse(board->body)["own"];
    if (acked[w] == 0) continue;  // this writer had nothing acknowledged before the kill
    ASSERT_TRUE(own.is_object());
    // At least, not equal: if 40 was acknowledged and 41 was stored but its answer was lost in the
    // kill, 41 is correct, while 39 would be a lost write.
    EXPECT_GE(own["value"].get<int>(), acked[w].load());
  }
  again.kill(SIGTERM);
  TypeParam::discard(where);
}

}  // namespace
}  // namespace mopo::backend

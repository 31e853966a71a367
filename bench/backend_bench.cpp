// The game back-end under load: wrk (50 keep-alive connections) against the real server in this
// process, with a worker pool larger than the connections. Each benchmark runs wrk once for a short,
// fixed time and reports requests per second, the 99th percentile latency and the CPU the server
// spent (server_cores: CPU seconds per second of this process, which holds only the server; the
// figures count when it stays within 4). The constant /v1/info reply of the same server is the bare
// baseline (BM_Static). Pinning the server to 4 CPUs instead measures the other work sharing those
// CPUs on a busy machine more than the server.
//
// Engines: SQLite in a temporary folder, and PostgreSQL in a throw-away cluster when installed.
// Boards: "0" has 10,000 players (the top-10), "rankbench" 1,000,000 (own ranks).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "services/backend/Clock.h"
#include "services/backend/HttpServer.h"
#include "services/backend/PostgresStorage.h"
#include "services/backend/Service.h"
#include "services/backend/SqliteStorage.h"
#include "tests/support/PgCluster.h"

namespace {

using namespace mopo::backend;
namespace fs = std::filesystem;

constexpr int kConnections = 50;
constexpr int kTop10Players = 10'000;
constexpr int kRankPlayers = 1'000'000;
constexpr int kTickets = 1000;
constexpr const char* kSeconds = "3";

struct Load {
  double perSecond = 0;
  double p99Ms = 0;
  long errors = 0;  // non-2xx answers and socket errors
  double cores = 0;  // the server's CPU seconds per second of the run
};

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

// One engine's server, filled with players and boards once and shared by that engine's benchmarks.
class Rig {
 public:
  explicit Rig(bool postgres) {
    char pattern[] = "/tmp/mopo-backend-bench-XXXXXX";
    dir_ = mkdtemp(pattern) ? pattern : "/tmp";
    if (postgres) {
      if (!mopo::test::PgCluster::available()) return;
      cluster_ = std::make_unique<mopo::test::PgCluster>();
      if (!cluster_->running()) return;
      const std::string dsn = cluster_->freshDatabase();
      PostgresStorage{dsn};  // creates the tables
      if (!cluster_->psql(cluster_->lastDatabase(), seedSql("mopo_scores", "generate_series(1, 1000000) AS s(g)") +
                                                          "; SELECT setval('mopo_seq', 2000000)")) {
        std::fprintf(stderr, "backend_bench: seeding PostgreSQL failed\n");
        return;
      }
      storage_ = std::make_unique<PostgresStorage>(dsn, pgSync(), pgWriters());
    } else {
      const std::string db = dir_ + "/backend.db";
      SqliteStorage{db};
      if (!seedSqlite(db)) return;
      storage_ = std::make_unique<SqliteStorage>(db);
    }
    ServiceConfig config;
    config.ticketRate = 0;  // one address and a few tickets carry the whole load
    config.addressRate = 0;
    service_ = std::make_unique<Service>(*storage_, clock_, config);
    tickets_ = loginPlayers(kTickets, "bench-player-");
    writeLines("tickets", tickets_);
    std::vector<std::string> ids;
    for (int i = 0; i < kTickets; ++i) ids.push_back("bench-player-" + std::to_string(i));
    writeLines("ids", ids);
    http_ = std::make_unique<HttpServer>(*service_, HttpServerConfig{"127.0.0.1", 0, 64});
    if (!http_->start()) http_.reset();
  }
  ~Rig() {
    http_.reset();
    service_.reset();
    storage_.reset();
    cluster_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  bool ready() const { return http_ != nullptr; }

  // Runs wrk with the script for a few seconds and reads what its done() hook printed.
  Load run(const std::string& script) {
    const std::string file = dir_ + "/load.lua";
    std::ofstream(file) << "tickets_file = '" << dir_ << "/tickets'\nids_file = '" << dir_ << "/ids'\n" << kCommon
                        << script;
    const std::string cmd = "wrk -t4 -c" + std::to_string(kConnections) + " -d" + kSeconds + "s -s " + file +
                            " " + http_->url() + " 2>&1";
    Load out;
    const double cpu0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    FILE* p = popen(cmd.c_str(), "r");
    char line[512];
    while (p && std::fgets(line, sizeof line, p)) {
      long requests = 0, durationUs = 0, p99Us = 0, errors = 0;
      if (std::sscanf(line, "RESULT %ld %ld %ld %ld", &requests, &durationUs, &p99Us, &errors) == 4) {
        out.perSecond = durationUs > 0 ? requests * 1e6 / static_cast<double>(durationUs) : 0;
        out.p99Ms = static_cast<double>(p99Us) / 1000.0;
        out.errors = errors;
      }
    }
    if (p) pclose(p);
    out.cores = (cpuSeconds() - cpu0) / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return out;
  }

 private:
  // For A/B runs: MOPO_BENCH_PG_WRITERS sets the writer connections, MOPO_BENCH_PG_SYNC=full waits for
  // PostgreSQL's flush to disk. The server's defaults otherwise.
  static std::size_t pgWriters() {
    const char* env = std::getenv("MOPO_BENCH_PG_WRITERS");
    return env ? static_cast<std::size_t>(std::atoi(env)) : PostgresStorage::kDefaultWriters;
  }
  static Sync pgSync() {
    const char* env = std::getenv("MOPO_BENCH_PG_SYNC");
    return env && std::string(env) == "full" ? Sync::Full : Sync::Normal;
  }

  // The common part of every script: ticket and id lists, each wrk thread with its own share.
  static constexpr const char* kCommon = R"LUA(
local counter = 0
threads_made = 0
function setup(thread)
  thread:set("tid", threads_made)
  threads_made = threads_made + 1
end
function load(path)
  local list = {}
  local i = 0
  for line in io.lines(path) do
    if i % 4 == tid then table.insert(list, line) end
    i = i + 1
  end
  return list
end
function init(args)
  tickets = load(tickets_file)
  ids = load(ids_file)
end
next_index = 0
function pick(list)
  next_index = next_index % #list + 1
  return list[next_index]
end
function post(path, body, ticket)
  local headers = {["Content-Type"] = "application/json"}
  if ticket then headers["Authorization"] = "Bearer " .. ticket end
  return wrk.format("POST", path, headers, body)
end
function done(summary, latency, requests)
  local e = summary.errors
  io.write(string.format("RESULT %d %d %d %d\n", summary.requests, summary.duration,
    latency:percentile(99), e.status + e.connect + e.read + e.write + e.timeout))
end
)LUA";

  void writeLines(const char* name, const std::vector<std::string>& lines) {
    std::ofstream f(dir_ + "/" + name);
    for (const auto& l : lines) f << l << '\n';
  }

  std::vector<std::string> loginPlayers(int n, const std::string& prefix) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      const Json body = {{"title", "mopo"}, {"customId", prefix + std::to_string(i)}, {"create", true}};
      ServiceReply r = service_->handle({path::kLogin, body.dump(), "", "bench"});
      out.push_back(Json::parse(r.body)["ticket"].get<std::string>());
    }
    return out;
  }

  // The boards are filled in bulk, straight into the tables, before the server opens them: player i
  // has i * 7919 mod 100000 on "rankbench", and the first 10,000 have i mod 5000 on "0". Player ids
  // 1..kTickets are the accounts the load logs in with.
  // The columns are named: the tables have more (a score's replay), which SQLite will not leave out.
  static std::string seedSql(const char* table, const char* series) {
    const std::string into = std::string("INSERT INTO ") + table + "(title, statistic, version, player, value, seq)";
    return into + " SELECT 'mopo', 'rankbench', 0, g, (g % 100000) * 7919 % 100000, g FROM " + series + "; " + into +
           " SELECT 'mopo', '0', 0, g, g % 5000, 1000000 + g FROM " + series + " WHERE g <= 10000";
  }
  static bool seedSqlite(const std::string& db) {
    sqlite3* h = nullptr;
    if (sqlite3_open(db.c_str(), &h) != SQLITE_OK) return false;
    const std::string sql = "BEGIN; CREATE TEMP TABLE series(g INTEGER PRIMARY KEY); "
                            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000000) "
                            "INSERT INTO series SELECT x FROM n; " +
                            seedSql("scores", "series") + "; COMMIT;";
    char* error = nullptr;
    const bool ok = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok) std::fprintf(stderr, "backend_bench: seeding SQLite failed: %s\n", error ? error : "?");
    sqlite3_free(error);
    sqlite3_close(h);
    return ok;
  }

  std::string dir_;
  SystemClock clock_;
  std::unique_ptr<mopo::test::PgCluster> cluster_;
  std::unique_ptr<Storage> storage_;
  std::unique_ptr<Service> service_;
  std::unique_ptr<HttpServer> http_;
  std::vector<std::string> tickets_;
};

Rig& rig(bool postgres) {
  static std::unique_ptr<Rig> rigs[2];
  auto& r = rigs[postgres ? 1 : 0];
  if (!r) r = std::make_unique<Rig>(postgres);
  return *r;
}

const char* kStatic = R"LUA(
function request() return wrk.format("GET", "/v1/info") end
)LUA";
const char* kTop10 = R"LUA(
function request() return post("/v1/leaderboard", '{"statistic":"0","start":0,"count":10}', pick(tickets)) end
)LUA";
// Each wrk thread has its own tickets and a rising value, so every request raises a record: a real write.
const char* kWrites = R"LUA(
function request()
  counter = counter + 1
  return post("/v1/statistics", '{"statistics":[{"name":"writes","value":' .. counter .. '}]}', pick(tickets))
end
)LUA";
const char* kLogins = R"LUA(
function request()
  return post("/v1/login", '{"title":"mopo","customId":"' .. pick(ids) .. '","create":true}', nil)
end
)LUA";
const char* kRank = R"LUA(
function request() return post("/v1/leaderboard", '{"statistic":"rankbench","start":0,"count":1}', pick(tickets)) end
)LUA";

void runLoad(benchmark::State& state, bool postgres, const char* script) {
  Rig& r = rig(postgres);
  if (!r.ready()) {
    state.SkipWithError(postgres ? "no PostgreSQL cluster" : "the server did not start");
    return;
  }
  Load load;
  for (auto _ : state) load = r.run(script);
  state.counters["per_s"] = load.perSecond;
  state.counters["p99_ms"] = load.p99Ms;
  state.counters["errors"] = static_cast<double>(load.errors);
  state.counters["server_cores"] = load.cores;
  if (load.perSecond == 0) state.SkipWithError("wrk gave no result (is it installed?)");
}

void BM_Static(benchmark::State& s, bool pg) { runLoad(s, pg, kStatic); }
void BM_Top10(benchmark::State& s, bool pg) { runLoad(s, pg, kTop10); }
void BM_StatWrites(benchmark::State& s, bool pg) { runLoad(s, pg, kWrites); }
void BM_Logins(benchmark::State& s, bool pg) { runLoad(s, pg, kLogins); }
void BM_Rank(benchmark::State& s, bool pg) { runLoad(s, pg, kRank); }

#define MOPO_LOAD(fn)                                                                     \
  BENCHMARK_CAPTURE(fn, sqlite, false)->Iterations(1)->Unit(benchmark::kMillisecond);   \
  BENCHMARK_CAPTURE(fn, postgres, true)->Iterations(1)->Unit(benchmark::kMillisecond)

MOPO_LOAD(BM_Static);
MOPO_LOAD(BM_Top10);
MOPO_LOAD(BM_StatWrites);
MOPO_LOAD(BM_Logins);
MOPO_LOAD(BM_Rank);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

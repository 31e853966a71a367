// Start of the game executable to its first drawn frame, as wall-clock time of a whole run that stops
// right after that frame. The binary is $MOPO_BINARY, else the mopo built next to this benchmark
// (../app/mopo). SDL's dummy video and audio drivers stand in for a display and a sound card, so
// it runs on CI too.
//
//   startup_to_first_frame_ms   the player's path: window, renderer, sound device, first scene,
//                               one frame drawn and presented (--frames 1)
//   startup_to_screenshot_ms    the display-less path: first frame rendered off-screen and written
//                               as a PNG (--screenshot)
// Both counters are medians. Each includes the process's exit, and the windowed one the rest of its
// first 1/60 s frame slot (the loop paces frames), so both read a little above the true figure.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path gameBinary() {
  if (const char* env = std::getenv("MOPO_BINARY"); env && *env) return env;
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return self.parent_path().parent_path() / "app" / "mopo";
}

// The environment of this process with the dummy SDL drivers forced in, and the user cache folder
// (where the game keeps rasterised pictures) in `cache`: the untimed first run fills it, as a
// player's first start does.
std::vector<std::string> childEnvironment(const fs::path& cache) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    if (entry.rfind("SDL_VIDEODRIVER=", 0) == 0 || entry.rfind("SDL_AUDIODRIVER=", 0) == 0 ||
        entry.rfind("XDG_CACHE_HOME=", 0) == 0)
      continue;
    env.push_back(std::move(entry));
  }
  env.emplace_back("SDL_VIDEODRIVER=dummy");
  env.emplace_back("SDL_AUDIODRIVER=dummy");
  env.emplace_back("XDG_CACHE_HOME=" + cache.string());
  return env;
}

// Runs the binary to its end; the wall-clock milliseconds, or a negative number when it failed.
double timeRun(const fs::path& binary, const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> argStore{binary.string()};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore = env;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The game's log lines would drown the benchmark's table.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

void runStartup(benchmark::State& state, const char* counter, bool screenshot) {
  fs::path binary = gameBinary();
  if (binary.empty() || !fs::exists(binary)) {
    state.SkipWithError(("no game binary at " + binary.string() + "; set MOPO_BINARY").c_str());
    return;
  }
  fs::path dir = fs::temp_directory_path() / ("mopo_startup_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // A profile that already exists, as on a player's device after the first launch.
  std::vector<std::string> args{"--profile", (dir / "profile.db").string()};
  if (screenshot) args.insert(args.end(), {"--screenshot", (dir / "first.png").string()});
  args.insert(args.end(), {"--frames", "1"});
  const std::vector<std::string> env = childEnvironment(dir / "cache");
  if (timeRun(binary, args, env) < 0) {  // also warms the file cache
    state.SkipWithError("the game did not run to its first frame");
    fs::remove_all(dir);
    return;
  }

  std::vector<double> ms;
  for (auto _ : state) {
    double run = timeRun(binary, args, env);
    if (run < 0) {
      state.SkipWithError("the game failed during the benchmark");
      break;
    }
    ms.push_back(run);
    state.SetIterationTime(run / 1000.0);
  }
  std::sort(ms.begin(), ms.end());
  state.counters[counter] = ms.empty() ? 0 : ms[ms.size() / 2];
  fs::remove_all(dir);
}

void BM_startup_to_first_frame(benchmark::State& state) { runStartup(state, "startup_to_first_frame_ms", false); }
void BM_startup_to_screenshot(benchmark::State& state) { runStartup(state, "startup_to_screenshot_ms", true); }

BENCHMARK(BM_startup_to_first_frame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_startup_to_screenshot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

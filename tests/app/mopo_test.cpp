// The game executable as a player, a track maker or CI runs it: flags, headless runs, scripts that
// persist to the profile file, and screenshots with no display.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
};

// Runs the game with the arguments (shell words) and standard input; collects standard output, and
// standard error too when asked.
Outcome mopo(const std::string& args, const std::string& input = "", bool withErrors = false) {
  fs::path in = fs::temp_directory_path() / ("mopo-in-" + std::to_string(::getpid()));
  { std::FILE* f = std::fopen(in.c_str(), "w"); std::fputs(input.c_str(), f); std::fclose(f); }
  std::string cmd = std::string(MOPO_BINARY) + " " + args + " < " + in.string() + (withErrors ? " 2>&1" : " 2>/dev/null");
  Outcome r;
  std::FILE* p = ::popen(cmd.c_str(), "r");
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  int raw = ::pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  fs::remove(in);
  return r;
}

class MopoBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("mopo-app-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string profileFlag() const { return "--profile " + (dir / "profile.db").string(); }
  fs::path dir;
};

TEST_F(MopoBinary, HelpAndBadFlags) {
  Outcome help = mopo("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  EXPECT_NE(help.out.find("--script"), std::string::npos);
  EXPECT_EQ(mopo("--frames lots").status, 2);
  EXPECT_EQ(mopo("--no-such-flag").status, 2);
  EXPECT_NE(mopo("--headless --frames 2 --scene nowhere " + profileFlag()).status, 0);
}

// Flag values the game cannot take end in a usage error naming the flag, before any profile is opened.
TEST_F(MopoBinary, BadFlagValuesAreUsageErrorsBeforeAnythingStarts) {
  struct Case {
    std::string args;
    std::string says;
    bool opensProfile;  // an unknown scene is only known once the game is built
  };
  const std::string shot = " --screenshot " + (dir / "shot.png").string() + " ";
  const std::vector<Case> cases = {
      {"--size 100000x100000" + shot, "--size 100000x100000 is out of range", false},
      {"--size 2147483647x64" + shot, "out of range", false},
      {"--size 8192x8192" + shot, "7680x4320 pixels", false},
      {"--size 63x720" + shot, "out of range", false},
      {"--script " + dir.string(), "is a folder", false},
      {"--script " + (dir / "no-such-script").string(), "cannot read script", false},
      {"--headless --frames 2 --profile \"\"", "--profile needs a file path", false},
      {"--headless --frames 2 --scene nowhere", "--scene nowhere: no such scene", true},
      {"--headless --frames 2 --backend 127.0.0.1:8780", "--backend needs an http:// or https:// address", false},
      {"--headless --frames 2 --title \"\"", "--title needs an identifier", false},
      {"--headless --frames 2 --rooms 127.0.0.1", "--rooms needs HOST:PORT", false},
      {"--headless --frames 2 --rooms 127.0.0.1:0", "--rooms needs HOST:PORT", false},
      {"--headless --frames 2 --rooms 127.0.0.1:65536", "--rooms needs HOST:PORT", false},
      {"--headless --frames 2 --rooms :8781", "--rooms needs HOST:PORT", false},
      {"--headless --frames 2 --rooms http://host:8781", "--rooms needs HOST:PORT", false},
      {"--headless --frames 2 --rooms-lan --rooms 127.0.0.1:8781", "cannot go with --rooms", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    fs::remove(dir / "profile.db");
    const bool hasProfile = c.args.find("--profile") != std::string::npos;
    Outcome r = mopo(c.args + (hasProfile ? "" : " " + profileFlag()), "", true);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    if (!c.opensProfile) {
      EXPECT_FALSE(fs::exists(dir / "profile.db"));
    }
    EXPECT_FALSE(fs::exists(dir / "shot.png"));
  }
}

TEST_F(MopoBinary, HeadlessRunStopsAfterItsFrames) {
  EXPECT_EQ(mopo("--headless --frames 3 " + profileFlag()).status, 0);
}

// Sets an environment variable for the game runs in one scope.
struct ScopedEnv {
  ScopedEnv(const char* name, const char* value) : name(name) { ::setenv(name, value, 1); }
  ~ScopedEnv() { ::unsetenv(name); }
  const char* name;
};

// Without a back-end address the game serves its own boards from a file beside the profile; with one,
// from the variable or the flag, it starts none. A variable the game cannot use is a usage error.
TEST_F(MopoBinary, OwnBackendStartsBesideTheProfileOnlyWithoutAnAddress) {
  struct Case {
    std::string args;
    const char* environment;  // MOPO_BACKEND, or null
    int status;
    bool ownBackend;
  };
  const std::vector<Case> cases = {
      {"--headless --frames 2", nullptr, 0, true},
      {"--headless --frames 2 --title other", nullptr, 0, true},
      {"--headless --frames 2 --backend http://127.0.0.1:9", nullptr, 0, false},
      {"--headless --frames 2", "http://127.0.0.1:9", 0, false},
      {"--headless --frames 2", "127.0.0.1:9", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args + " MOPO_BACKEND=" + (c.environment ? c.environment : "(unset)"));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::optional<ScopedEnv> env;
    if (c.environment) env.emplace("MOPO_BACKEND", c.environment);
    Outcome r = mopo(c.args + " " + profileFlag(), "", true);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_EQ(fs::exists(dir / "backend.db"), c.ownBackend) << r.out;
    if (c.status == 2) {
      EXPECT_NE(r.out.find("MOPO_BACKEND needs an http:// or https:// address"), std::string::npos);
    }
  }
}

// Without a room service address the game serves its own on loopback, so a player alone can open a
// room at once; with one, from the flag or the variable, it uses that. A variable the game cannot use
// is a usage error.
TEST_F(MopoBinary, OwnRoomServiceStartsOnlyWithoutAnAddress) {
  struct Case {
    std::string args;
    const char* environment;  // MOPO_ROOMS, or null
    int status;
    std::string says;
  };
  const std::string script = "rooms-connect Sami\nwait-rooms\nrooms-create x2t-Fast 4\nwait-rooms\nrooms\n";
  const std::vector<Case> cases = {
      {"--script -", nullptr, 0, "\"room\":\"x2t-Fast\""},
      {"--rooms 127.0.0.1:9 --script -", nullptr, 0, "\"service\":\"127.0.0.1:9\""},
      {"--script -", "127.0.0.1:9", 0, "\"service\":\"127.0.0.1:9\""},
      {"--script -", "127.0.0.1", 2, "MOPO_ROOMS needs HOST:PORT"},
      {"--rooms-lan --script -", "127.0.0.1:9", 2, "cannot go with --rooms or MOPO_ROOMS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args + " MOPO_ROOMS=" + (c.environment ? c.environment : "(unset)"));
    std::optional<ScopedEnv> env;
    if (c.environment) env.emplace("MOPO_ROOMS", c.environment);
    // Nothing answers on port 9: only the first request is made there, and the script ends at once.
    const bool own = c.args.find("--rooms ") == std::string::npos && !c.environment;
    Outcome r = mopo(c.args + " " + profileFlag(), own ? script : "rooms\n", true);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
}

// A script waits for the game's back-end without game time passing: the garage's chain to its own
// back-end logs in, uploads and names the player before the next command.
TEST_F(MopoBinary, WaitRequestsRunsTheBackEndChainToItsEnd) {
  Outcome r = mopo("--script - --log " + (dir / "log.txt").string() + " " + profileFlag(),
                   "set-profile myname text Gamer17\nframes 2\nsend Dropdownranking gotoleadernowsaveta\nwait-requests\n");
  EXPECT_NE(r.out.find("{\"wait-requests\":\"done\"}"), std::string::npos) << r.out;
  std::FILE* f = std::fopen((dir / "log.txt").c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string log;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) log.append(buf, n);
  std::fclose(f);
  EXPECT_NE(log.find("User statistics updated"), std::string::npos) << log;
  EXPECT_NE(log.find("enteemtn"), std::string::npos) << log;
}

TEST_F(MopoBinary, ScriptWritesLastInTheProfileFileAndErrorsDoNotStopIt) {
  Outcome first = mopo("--script - " + profileFlag(), "set-profile coins int 42\nbogus\nframes 2\nquit\n");
  EXPECT_EQ(first.status, 0);
  EXPECT_NE(first.out.find("\"error\""), std::string::npos);
  Outcome second = mopo("--script - " + profileFlag(), "get-profile coins\n");
  EXPECT_NE(second.out.find("{\"get-profile\":\"coins\",\"value\":42}"), std::string::npos) << second.out;
}

// The flag reaches the game: the read-out is an object of the scene with it and absent without it.
TEST_F(MopoBinary, FpsFlagAddsTheFrameTimeReadOut) {
  const std::string script = "frames 2\nobjects FPSDisplay\n";
  Outcome with = mopo("--fps --script - " + profileFlag(), script);
  EXPECT_NE(with.out.find("{\"active\":true,\"name\":\"FPSDisplay\""), std::string::npos) << with.out;
  Outcome without = mopo("--script - " + profileFlag(), script);
  EXPECT_EQ(without.status, 0);
  EXPECT_EQ(without.out, "");
  EXPECT_NE(mopo("--help").out.find("--fps"), std::string::npos);
}

// The shop's money button is built only for a game started with --dev.
TEST_F(MopoBinary, DevFlagOffersTheMoneyButton) {
  for (bool dev : {false, true}) {
    Outcome r = mopo(std::string(dev ? "--dev " : "") + "--scene 0 --script - " + profileFlag(), "frames 2\nobject rahanappi\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("\"object\":\"rahanappi\"") != std::string::npos, dev) << r.out;
  }
}

TEST_F(MopoBinary, ScreenshotNeedsNoDisplayAndHasTheChosenSize) {
  fs::path png = dir / "shot.png";
  ASSERT_EQ(mopo("--screenshot " + png.string() + " --size 320x180 " + profileFlag()).status, 0);
  std::optional<mopo::Image> image = mopo::Image::loadPng(png.string());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 320);
  EXPECT_EQ(image->height(), 180);
}

}  // namespace

// The ghost of the kept best run rides beside the rider in the real riding scene: drawn, translucent,
// telling its lead, and never touching the rider's own run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Image.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "game/Numbering.h"
#include "game/garage/GarageNames.h"
#include "game/garage/GhostSwitch.h"
#include "game/profile/ProfileKeys.h"
#include "game/ride/BestRuns.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/RideNames.h"
#include "game/ride/RunTape.h"
#include "scenes/GameRuntime.h"
#include "scenes/ride/GhostRider.h"
#include "tests/support/Autopilot.h"

namespace mopo {
namespace {

namespace fs = std::filesystem;

struct Folder {
  fs::path dir = fs::temp_directory_path() / ("mopo-ghost-" + std::to_string(::getpid()));
  Folder() { fs::create_directories(dir); }
  ~Folder() { fs::remove_all(dir); }
  std::string profile() const { return (dir / "player.db").string(); }
};

// A ride of track 0 on the profile's game, the autopilot holding `angle` degrees nose-up.
struct Ride {
  std::unique_ptr<GameRuntime> game;
  std::unique_ptr<Autopilot> pilot;
  Ride(const std::string& profile, float angle, bool ghostsOff, Screen* screen = nullptr) {
    RuntimeConfig config;
    config.profilePath = profile;
    game = std::make_unique<GameRuntime>(config);
    if (screen) game->engine().services().provide<Screen>(screen);
    ProfileStore& p = game->profile();
    p.setInt(keys::maa, 0);
    p.setInt(keys::tutotehty, 1);
    p.setInt(keys::tutorialgame, 1);
    p.setInt(keys::ghostsoff, ghostsOff ? 1 : 0);
    EXPECT_TRUE(game->engine().loadSceneNow(kRidingScene));
    game->frames(1, 0.f);
    AutopilotTuning tuning;
    tuning.targetAngle = angle;
    pilot = std::make_unique<Autopilot>(game->engine(), game->uiInput(), tuning);
    EXPECT_TRUE(pilot->attach());
  }
  ~Ride() { pilot.reset(); }
  Scene& scene() { return *game->engine().scene(); }
  GhostRider* ghost() { return scene().find(Name("ghost"))->getComponent<GhostRider>(); }
  const RunTape& tape() { return *scene().find(Name(ridenames::runtape))->getComponent<RunTape>(); }
  void rideToTheEnd() {
    for (int f = 0; f < 400 * 50 && !tape().recorder()->ended(); ++f) pilot->frame(0.02f);
  }
};

// Keeps the autopilot's whole run of track 0 as the best run on `profile`.
void keepABestRun(const std::string& profile) {
  Ride first(profile, 22.f, true);
  first.rideToTheEnd();
  ASSERT_TRUE(first.tape().recorder()->ended());
  ASSERT_TRUE(BestRuns(BestRuns::folderFor(profile)).best(0, 0)) << "no best run kept";
}

TEST(Ghost, RidesTheBestRunBesideTheRiderWithoutTouchingItsRun) {
  Folder folder;
  keepABestRun(folder.profile());

  // The same ride, once with the ghost and once with the switch off: bit for bit the same run.
  Ride with(folder.profile(), 30.f, false);
  Ride without(folder.profile(), 30.f, true);
  EXPECT_EQ(without.ghost()->riding(), false);
  float mostAhead = 0, mostBehind = 0;
  for (int f = 0; f < 20 * 50; ++f) {
    with.pilot->frame(0.02f);
    without.pilot->frame(0.02f);
    ASSERT_EQ(with.pilot->body()->position().x, without.pilot->body()->position().x) << "frame " << f;
    ASSERT_EQ(with.pilot->controller()->total(), without.pilot->controller()->total());
    mostAhead = std::max(mostAhead, with.ghost()->lead());
    mostBehind = std::min(mostBehind, with.ghost()->lead());
  }
  GhostRider& ghost = *with.ghost();
  ASSERT_TRUE(ghost.riding());
  EXPECT_GT(mostAhead - mostBehind, 1.f) << "the ghost rode exactly with the rider";

  // Its label tells the lead in whole metres, with a sign when ahead.
  const auto& label = *with.scene().find(Name("ghostlead"))->getComponent<ui::Text>();
  const int metres = static_cast<int>(std::lround(ghost.lead()));
  EXPECT_EQ(label.text, "GHOST " + std::string(metres > 0 ? "+" : "") + std::to_string(metres) + " m");

  // Pictures only: nothing to collide with, translucent, under the rider's bike.
  int pictures = 0;
  for (const auto& root : with.scene().roots()) {
    if (!root->name().starts_with("ghost") || root->name() == "ghost") continue;
    EXPECT_FALSE(root->getComponent<Rigidbody2D>());
    EXPECT_FALSE(root->getComponent<Collider2D>());
    auto* sprite = root->getComponent<SpriteRenderer>();
    if (sprite && root->activeInHierarchy()) {
      ++pictures;
      EXPECT_LE(sprite->color.a, 0.5f);
      EXPECT_LT(sprite->order, 20);
    }
  }
  EXPECT_GT(pictures, 5);
}

// Ghosts are raced only on runs of this simulation version.
TEST(Ghost, ABestRunOfAnotherSimulationIsNotRaced) {
  Folder folder;
  keepABestRun(folder.profile());
  BestRuns shelf(BestRuns::folderFor(folder.profile()));
  Replay old = *shelf.best(0, 0);
  old.simulationVersion = kSimulationVersion + 1;
  std::string error;
  ASSERT_TRUE(writeReplayFile(shelf.pathOf(0, 0), old, error)) << error;
  Ride ride(folder.profile(), 30.f, false);
  ride.pilot->ride(2.f);
  EXPECT_FALSE(ride.ghost()->riding());
}

// A ghost in a screenshot, wide, very wide and upright: the frame differs from the one with the switch
// off. MOPO_GHOST_SHOTS names a folder to keep the pictures in.
TEST(Ghost, ShowsInScreenshotsAtEverySize) {
  Folder folder;
  keepABestRun(folder.profile());
  const char* keep = std::getenv("MOPO_GHOST_SHOTS");
  const fs::path out = keep ? fs::path(keep) : folder.dir;
  fs::create_directories(out);
  struct Size {
    int w, h;
  };
  for (Size size : {Size{1280, 720}, Size{2340, 1080}, Size{720, 1280}}) {
    const std::string tag = std::to_string(size.w) + "x" + std::to_string(size.h);
    std::string shots[2];
    for (int off = 0; off < 2; ++off) {
      Screen screen{size.w, size.h};
      Ride ride(folder.profile(), 40.f, off == 1, &screen);
      ride.pilot->ride(3.f);
      shots[off] = (out / ("ghost_" + tag + (off ? "_off" : "") + ".png")).string();
      ASSERT_TRUE(renderScreenshot(ride.game->engine(), shots[off], size.w, size.h));
    }
    auto with = Image::loadPng(shots[0]);
    auto without = Image::loadPng(shots[1]);
    ASSERT_TRUE(with && without);
    ASSERT_EQ(with->pitch() * with->height(), without->pitch() * without->height());
    EXPECT_NE(std::memcmp(with->data(), without->data(), static_cast<std::size_t>(with->pitch() * with->height())), 0)
        << tag << ": the ghost does not show";
  }
}

// The bike menu's switch flips the profile's "ghostsoff" and says what it is.
TEST(Ghost, TheBikeMenuSwitchTurnsThemOffAndOnAgain) {
  GameRuntime game;
  ASSERT_TRUE(game.engine().loadSceneNow(kGarageScene));
  game.frames(2);
  GameObject* button = game.engine().scene()->find(Name(garagenames::ghostswitch));
  ASSERT_TRUE(button);
  const ui::Text& caption = *button->findChild(Name("Text"))->getComponent<ui::Text>();
  EXPECT_EQ(caption.text, "GHOSTS ON");
  EXPECT_FALSE(game.profile().hasKey(keys::ghostsoff)) << "on by default, with nothing stored";
  button->send(&GhostSwitch::vaihdaghost);
  EXPECT_EQ(game.profile().getInt(keys::ghostsoff), 1);
  EXPECT_EQ(caption.text, "GHOSTS OFF");
  button->send(&GhostSwitch::vaihdaghost);
  EXPECT_EQ(game.profile().getInt(keys::ghostsoff), 0);
  EXPECT_EQ(caption.text, "GHOSTS ON");
}

}  // namespace
}  // namespace mopo

// Every ordinary track ridden headless by the autopilot on real physics: it reaches the finish without
// a crash and scores at least the first medal of the first band (T - 70, with T the base target the
// map was balanced for), while the third medal (T - 20) still asks for most of what the pilot scores.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/ride/MobileCarController.h"
#include "scenes/GameRuntime.h"
#include "scenes/ride/RideScene.h"
#include "scenes/tracks/TrackMap.h"
#include "tests/support/Autopilot.h"

namespace mopo {
namespace {

constexpr int kTrackRideScene = 1;  // the bike sets itself up only in the riding scene

struct TrackRide {
  explicit TrackRide(const std::string& track) {
    game = std::make_unique<GameRuntime>();
    game->engine().registerScene(kTrackRideScene, "track-ride", [track](Scene& scene) {
      GameObject* maa = scene.instantiate(track);
      maa->setName(Name("maa"));
      buildRideCamera(scene);
      buildRideServices(scene);
      buildRideHud(scene);
      // As the riding scene does: the bike 1 m behind the start place.
      scene.instantiate("mopo0", {-1.f, 0.f, 0.f})->setName(Name("mopo"));
    });
    EXPECT_TRUE(game->engine().loadSceneNow(kTrackRideScene));
    game->frames(1, 0.f);
    pilot = std::make_unique<Autopilot>(game->engine(), game->uiInput());
    EXPECT_TRUE(pilot->attach());
  }
  ~TrackRide() { pilot.reset(); }

  std::unique_ptr<GameRuntime> game;
  std::unique_ptr<Autopilot> pilot;
};

TEST(TrackRides, TheAutopilotFinishesEveryTrackWithTheFirstMedal) {
  for (int i = 0; i < 30; ++i) {
    const std::string name = "maa" + std::to_string(i);
    SCOPED_TRACE(name);
    TrackLoad load = loadTrackMap(trackFolder() + "/" + name + ".json");
    ASSERT_TRUE(load.def) << load.error;
    ASSERT_TRUE(load.def->finish);
    const float finishX = load.def->finish->centre.x;
    const float T = static_cast<float>(load.def->target);

    TrackRide ride(name);
    MobileCarController& bike = *ride.pilot->controller();
    // High targets, so no medal sound or label gets in the way of the measurement.
    bike.target1 = bike.target2 = bike.target3 = 1e6f;
    // The finish banks the run and clears the totals, so the best total seen on the way is the score.
    float seconds = 0, total = 0;
    const float limit = load.def->length() / 3.f;  // at least 3 m/s on average
    while (bike.elossa == 1 && seconds < limit) {
      ride.pilot->frame(0.02f);
      seconds += 0.02f;
      total = std::max(total, bike.total());
    }
    const float x = ride.pilot->body()->position().x;
    std::cout << "[ track ] " << name << ": " << x << " of " << finishX << " m in " << seconds << " s, total " << total
              << " (T " << T << "), wheelie share " << ride.pilot->wheelieShare() << "\n";
    EXPECT_FALSE(bike._isFliped) << "crashed at x = " << x;
    EXPECT_EQ(bike.elossa, 0) << "never reached the finish; stopped at x = " << x;
    EXPECT_GT(x, finishX - 3.f);
    EXPECT_GT(total, T - 70) << "the first medal of the first band is out of the pilot's reach";
    // The third medal must ask for most of what the pilot manages, or it is no challenge.
    EXPECT_GT(T - 20, 0.7f * total) << "the third medal is a giveaway";
  }
}

// The scenery tracks of the delivery, daily and chase modes have no finish: the pilot rides each to
// the wall at its end without a crash or getting stuck, which takes minutes.
TEST(TrackRides, TheAutopilotRidesEverySceneryTrackToItsEnd) {
  for (int set = 1; set <= 3; ++set) {
    const std::string name = "maa998" + std::to_string(set);
    SCOPED_TRACE(name);
    TrackLoad load = loadTrackMap(trackFolder() + "/" + name + ".json");
    ASSERT_TRUE(load.def) << load.error;
    const float end = load.def->grounds.back().back().x;

    TrackRide ride(name);
    MobileCarController& bike = *ride.pilot->controller();
    float seconds = 0;
    while (ride.pilot->body()->position().x < end - 60.f && seconds < load.def->length() / 3.f && !bike._isFliped) {
      ride.pilot->frame(0.02f);
      seconds += 0.02f;
    }
    std::cout << "[ track ] " << name << ": " << ride.pilot->body()->position().x << " of " << end << " m in "
              << seconds << " s\n";
    EXPECT_FALSE(bike._isFliped);
    EXPECT_GE(ride.pilot->body()->position().x, end - 60.f) << "stuck";
    EXPECT_GT(seconds, 300.f) << "too short for a long run";
  }
}

}  // namespace
}  // namespace mopo

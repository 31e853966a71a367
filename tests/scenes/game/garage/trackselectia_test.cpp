#include "game/garage/trackselectia.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/scenes/game/garage/GarageSelectionScene.h"
#include "game/profile/ProfileKeys.h"

namespace mopo {
namespace {

using test::GarageSelectionScene;

struct LogLines {
  LogLines() {
    log::setSink([this](log::Level, std::string_view line) { lines.emplace_back(line); });
  }
  ~LogLines() { log::setSink({}); }
  std::vector<std::string> lines;
};

// Indices 0 to 4 are stored as they are; anything else picks track 3. Each choice logs "ggg" + value.
TEST(TrackSelectia, StoresTheOnlineTrackOrFallsBackToThree) {
  const std::pair<int, int> cases[] = {{4, 4}, {0, 0}, {2, 2}, {7, 3}, {-1, 3}, {5, 3}, {1, 1}};
  GarageSelectionScene garage;
  garage.visit();
  GameObject& chooser = garage.object("trackselect");
  for (const auto& [asked, stored] : cases) {
    LogLines log;
    chooser.send(Name("selectrack"), asked);
    EXPECT_EQ(garage.profile().getInt(keys::multitrackis), stored) << asked;
    EXPECT_EQ(log.lines, std::vector<std::string>{"ggg" + std::to_string(stored)}) << asked;
  }
}

// The chooser's buttons pass their index; every visit to the garage starts again at track 0.
TEST(TrackSelectia, ButtonsChooseAndEachVisitStartsAtZero) {
  GarageSelectionScene garage;
  garage.profile().setInt(keys::multitrackis, 4);
  garage.visit();
  EXPECT_EQ(garage.profile().getInt(keys::multitrackis), 0);
  garage.click("onlinetrack2");
  EXPECT_EQ(garage.profile().getInt(keys::multitrackis), 2);
  garage.visit();
  EXPECT_EQ(garage.profile().getInt(keys::multitrackis), 0);
}

}  // namespace
}  // namespace mopo

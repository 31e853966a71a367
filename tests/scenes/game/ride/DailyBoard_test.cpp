// A daily run to a new record, through the compact riding scene and the real back-end in this process:
// the run end hands the record to "tulos", whose board on the result panel shows it 5 s later.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/net/backend/BackendClient.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "game/online/tulosoma.h"
#include "game/profile/ProfileKeys.h"
#include "services/backend/EmbeddedBackend.h"
#include "tests/scenes/game/ride/RidingTestScene.h"

namespace mopo::test {
namespace {

class DailyBoard : public ::testing::Test {
 protected:
  DailyBoard() : folder(makeFolder()), server(folder + "/backend.db", unlimited(), 2), client(world.runtime.engine(), server.url()) {
    world.runtime.engine().services().provide(&client);
  }
  ~DailyBoard() override { std::filesystem::remove_all(folder); }
  static std::string makeFolder() {
    char pattern[] = "/tmp/mopo-dailyboard-XXXXXX";
    return mkdtemp(pattern);
  }
  static backend::ServiceConfig unlimited() {
    backend::ServiceConfig c;
    c.ticketRate = c.addressRate = 0;
    return c;
  }
  // Every request in flight answered and handled, with game time standing still.
  void settle() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (client.pending() > 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      client.runCompleted();
    }
  }

  RidingTestScene world;
  std::string folder;
  backend::EmbeddedBackend server;
  net::BackendClient client;
};

TEST_F(DailyBoard, ANewDailyRecordShowsOnTheResultPanelsBoard) {
  world.profile().setInt(keys::maa, 998);
  world.profile().setString(keys::myname, "Rider");
  world.profile().setFloat(keys::dailyrecord, 10);
  world.load();
  world.steps(1);
  GameObject& board = ui::makeLabel(*world.canvas, "tulos", "", {400, 400});
  board.addComponent<tulosoma>().leadertext = board.getComponent<ui::Text>();
  world.steps(1);
  // A wheelie of 20.5 comes down on the flat: a new daily record, uploaded as 20.
  world.car->eturengasoliylhaal = 1;
  world.car->mytime = 20.5f;
  world.steps(1);
  const ui::Text& text = *board.getComponent<ui::Text>();
  EXPECT_EQ(text.text, "Daily Top 10\n\nLoading..");
  settle();
  world.runtime.frames(320, 1.f / 60.f);  // past the 5 s wait
  settle();
  EXPECT_EQ(text.text, "Daily Top 10\n1.   Rider:    20 M.");
}

}  // namespace
}  // namespace mopo::test

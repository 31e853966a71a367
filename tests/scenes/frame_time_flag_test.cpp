// The --fps read-out: with the runtime's flag every scene shows it over its own UI, without it none does.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Overlay.h"
#include "game/garage/FPSDisplay.h"
#include "scenes/GameRuntime.h"
#include "scenes/race/RaceScenes.h"
#include "scenes/showcase/ShowcaseScene.h"

namespace mopo {
namespace {

// The read-outs that drew a line in the last frame.
int showingReadOuts(Scene& scene) {
  int showing = 0;
  for (Component* c : scene.components()) {
    auto* fps = dynamic_cast<FPSDisplay*>(c);
    if (!fps || !fps->gameObject().activeInHierarchy()) continue;
    auto* overlay = fps->gameObject().getComponent<ui::Overlay>();
    if (overlay && overlay->lineCount() > 0) ++showing;
  }
  return showing;
}

TEST(FrameTimeFlag, EverySceneShowsTheReadOutOnlyWithTheFlag) {
  struct Case {
    const char* scene;
    int index;
  };
  const Case scenes[] = {{"garage", 0},
                         {"ride", 1},
                         {"race menu", kRaceMenuScene},
                         {"race level", kFirstRaceLevel},
                         {"showcase", kShowcaseSceneIndex}};
  for (bool flag : {true, false}) {
    RuntimeConfig config;
    config.showFrameTime = flag;
    GameRuntime game(config);
    for (const Case& c : scenes) {
      SCOPED_TRACE(std::string(c.scene) + (flag ? " with --fps" : " without"));
      ASSERT_TRUE(game.engine().loadSceneNow(c.index));
      game.frames(3);
      EXPECT_EQ(showingReadOuts(*game.engine().scene()), flag ? 1 : 0);
    }
  }
}

}  // namespace
}  // namespace mopo

// Keyboard shortcuts hold buttons as fingers would: press on key down, release and click on key up,
// two at once, a tap inside one frame, nothing for a button that is off screen or one that gives way.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/KeyShortcut.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/Widgets.h"

namespace mopo::ui {
namespace {

class KeyShortcutTest : public ::testing::Test {
 protected:
  KeyShortcutTest() {
    input.attach(engine);  // the keyboard state is ready before the UI handles the frame, as in the game
    ui.emplace(engine);
    engine.registerScene(0, "keys", [this](Scene& s) {
      GameObject& canvas = makeCanvas(s);
      gas = &pedal(canvas, "gas", Action::Throttle, {400, -200});
      brake = &pedal(canvas, "brake", Action::Brake, {-400, -200});
    });
    engine.loadSceneNow(0);
    frame();
  }
  GameObject& pedal(GameObject& canvas, const std::string& name, Action action, Vec2 at) {
    GameObject& b = makeButton(canvas, name, name, {200, 200}, {at.x, at.y, 0});
    auto& button = *b.getComponent<Button>();
    button.onPress.listen([this, name](const Arg&) { calls.push_back(name + " press"); });
    button.onRelease.listen([this, name](const Arg&) { calls.push_back(name + " release"); });
    button.onClick.listen([this, name](const Arg&) { calls.push_back(name + " click"); });
    b.addComponent<KeyShortcut>(action);
    return b;
  }
  void frame() { engine.frame(1.f / 60.f); }

  Engine engine;
  Input input;
  std::optional<UiInput> ui;
  GameObject* gas = nullptr;
  GameObject* brake = nullptr;
  std::vector<std::string> calls;
};

TEST_F(KeyShortcutTest, HoldingAKeyHoldsItsButtonAndLettingGoClicks) {
  input.setKey(SDLK_RIGHT, true);
  frame();
  frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"gas press"})) << "held, not pressed again";
  input.setKey(SDLK_RIGHT, false);
  frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"gas press", "gas release", "gas click"}));
}

TEST_F(KeyShortcutTest, ATapInsideOneFrameStillClicks) {
  input.setKey(SDLK_RIGHT, true);
  input.setKey(SDLK_RIGHT, false);
  frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"gas press"}));
  frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"gas press", "gas release", "gas click"}));
}

// While the button it gives way to could take a press the key leaves its own button alone, so a panel
// opened over it can take the same key; hidden (inactive or off screen), that button takes nothing.
TEST_F(KeyShortcutTest, AShortcutGivesWayWhileTheOtherButtonCanBePressed) {
  GameObject& other = makeButton(*gas->parent(), "other", "other", {200, 200}, {0, 0, 0});
  gas->getComponent<KeyShortcut>()->givesWayTo = &other;
  struct Case {
    const char* what;
    bool active;
    Vec3 at;
    bool gasClicks;
  };
  const Case cases[] = {{"on screen", true, {0, 0, 0}, false},
                        {"inactive", false, {0, 0, 0}, true},
                        {"off screen", true, {9990, 9990, 0}, true}};
  const std::vector<std::string> clicked{"gas press", "gas release", "gas click"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calls.clear();
    other.setActive(c.active);
    other.setLocalPosition(c.at);
    input.setKey(SDLK_RIGHT, true);
    frame();
    input.setKey(SDLK_RIGHT, false);
    frame();
    EXPECT_EQ(calls, c.gasClicks ? clicked : std::vector<std::string>{});
  }
}

TEST_F(KeyShortcutTest, TwoShortcutsHoldTwoButtonsTogether) {
  input.setKey(SDLK_w, true);
  input.setKey(SDLK_a, true);
  frame();
  EXPECT_EQ(ui->fingersDown(), 2);
  input.setKey(SDLK_w, false);
  frame();
  EXPECT_EQ(ui->fingersDown(), 1);
  EXPECT_EQ(calls.back(), "gas click");
}

TEST_F(KeyShortcutTest, AButtonOffScreenTakesNoPressAndARemovedShortcutIsForgotten) {
  gas->setLocalPosition({9990, 9990, 0});
  input.setKey(SDLK_UP, true);
  frame();
  EXPECT_TRUE(calls.empty());
  input.setKey(SDLK_UP, false);
  brake->removeComponent(*brake->getComponent<KeyShortcut>());
  frame();
  input.setKey(SDLK_DOWN, true);
  frame();
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace mopo::ui

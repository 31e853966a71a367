// Pointer routing: what a finger hits, which element it presses, and which bindings run.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/backends/SdlEvents.h"
#include "engine/script/ScriptRunner.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiCommands.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/Widgets.h"

namespace mopo::ui {
namespace {

// Notes what the UI asked of it, and its own frame steps, in order.
class Recorder : public Component {
  MOPO_COMPONENT(Recorder)
 public:
  // Bindings and update() write to the same list, so a test can check the order between UI events
  // and the component's own step.
  std::vector<std::string> calls;
  // Off by default, so that most tests can compare the whole list without an "update" for each
  // frame.
  bool recordFrames = false;
  void note(const std::string& what) { calls.push_back(what); }
  // The prefix shows that the argument arrived as an integer, not as text for note.
  void take(int v) { calls.push_back("int " + std::to_string(v)); }
  void update() override {
    if (recordFrames) calls.push_back("update");
  }
};

// Buttons bind to these operations by string, so the names must match those passed to bind in the
// tests.
const TypeInfo& Recorder::staticType() {
  static const TypeInfo t = TypeBuilder<Recorder>("Recorder").op("note", &Recorder::note).op("take", &Recorder::take).build();
  return t;
}

// Holds an engine with an empty scene, to which each test adds its own widgets under one canvas.
// The tests drive UiInput in two ways: pointerDown, pointerMove and pointerUp take window pixels
// and wait for the next frame, while clickElement, pressElement and releaseElement aim at an
// object and have run its bindings by the time they return.
class UiInputTest : public ::testing::Test {
 protected:
  UiInputTest() {
    engine.registerScene(0, "ui", [](Scene&) {});
    engine.loadSceneNow(0);
    canvas = &makeCanvas(scene());
    recorder = &scene().createObject("Recorder").addComponent<Recorder>();
  }
  Scene& scene() { return *engine.scene(); }

  // A button whose press, release and click note "<name> press" and so on.
  GameObject& button(GameObject& parent, const std::string& name, Vec2 at, Vec2 size = {200, 100}) {
    GameObject& b = makeButton(parent, name, name, size, {at.x, at.y, 0});
    auto& c = *b.getComponent<Button>();
    // The recorder must exist before a button is made, which the constructor sees to.
    GameObject& target = recorder->gameObject();
    c.onPress.bind(target, "note", name + " press");
    c.onRelease.bind(target, "note", name + " release");
    c.onClick.bind(target, "note", name + " click");
    return b;
  }
  // Tests think in canvas units, with the origin in the middle and y upwards, but pointer events
  // carry window pixels.
  Vec2 px(Vec2 canvasPoint) const { return input.mapping().toPixels(canvasPoint); }
  void frame() { engine.frame(1.f / 60.f); }
  std::vector<std::string>& calls() { return recorder->calls; }

  Engine engine;
  // Declared after engine because it is built from it. Both are ready before the constructor body
  // loads the scene.
  UiInput input{engine};
  // This and recorder point at objects that belong to the loaded scene, so they hold only while
  // that scene stays loaded.
  GameObject* canvas = nullptr;
  Recorder* recorder = nullptr;
};

TEST_F(UiInputTest, PressesRunTheirBindingsAtTheStartOfTheNextFrame) {
  button(*canvas, "Go", {0, 0});
  frame();
  // Switched on after the first frame, so exactly one "update" is expected below.
  recorder->recordFrames = true;
  input.pointerDown(-1, px({0, 0}));
  // The finger has moved by (10, 5), still inside the 200 x 100 button, so the release counts as a
  // click.
  input.pointerUp(-1, px({10, 5}));
  EXPECT_TRUE(calls().empty()) << "events wait for the input phase";
  frame();
  EXPECT_EQ(calls(), (std::vector<std::string>{"Go press", "Go release", "Go click", "update"}));
}

TEST_F(UiInputTest, HiddenPanelsAndDisabledButtonsTakeNoHits) {
  GameObject& panel = makePanel(*canvas, "Panel", {600, 400});
  GameObject& inPanel = button(panel, "Inside", {0, 0});
  GameObject& disabled = button(*canvas, "Disabled", {400, 0});
  disabled.getComponent<Button>()->interactable = false;

  // Far outside the 1280 x 720 canvas: the panel stays active and is hidden by its position alone,
  // and its child goes with it.
  panel.setLocalPosition({9990, 9990, 0});
  EXPECT_FALSE(input.clickElement(inPanel));
  // Aims at the place the panel has left, to show that no hit box stays behind.
  input.pointerDown(0, px({0, 0}));
  input.pointerUp(0, px({0, 0}));
  EXPECT_FALSE(input.clickElement(disabled));
  input.pointerDown(1, px({400, 0}));
  input.pointerUp(1, px({400, 0}));
  // The pointer events above are only queued, so without this frame the empty list would prove
  // nothing.
  frame();
  EXPECT_TRUE(calls().empty());

  // Brought back and switched on, both work again.
  panel.setLocalPosition({0, 0, 0});
  disabled.getComponent<Button>()->interactable = true;
  EXPECT_TRUE(input.clickElement(inPanel));
  EXPECT_TRUE(input.clickElement(disabled));
  // No frame is run after the clicks: the helper has already called the bindings.
  EXPECT_EQ(calls().back(), "Disabled click");
}

TEST_F(UiInputTest, InactiveObjectsAndCoveredButtonsCannotBePressedByHelpers) {
  GameObject& b = button(*canvas, "Under", {0, 0});
  b.setActive(false);
  EXPECT_FALSE(input.pressElement(b));
  b.setActive(true);
  makePanel(*canvas, "Cover", {400, 300});  // later in the hierarchy: drawn over the button
  // The helpers obey the same covering rule as a finger. The 400 x 300 panel hides the whole 200 x
  // 100 button, so the click is refused rather than forced through.
  EXPECT_FALSE(input.clickElement(b));
  EXPECT_TRUE(calls().empty());
}

TEST_F(UiInputTest, DisabledButtonLetsHitsThroughToWhatIsBelow) {
  button(*canvas, "Below", {0, 0});
  GameObject& above = button(*canvas, "Above", {0, 0});
  // "Above" is the later sibling and would take the tap if it were enabled. Disabled, it neither
  // reacts nor blocks.
  above.getComponent<Button>()->interactable = false;
  input.pointerDown(0, px({0, 0}));
  input.pointerUp(0, px({0, 0}));
  frame();
  EXPECT_EQ(calls(), (std::vector<std::string>{"Below press", "Below release", "Below click"}));
}

TEST_F(UiInputTest, EachFingerHoldsAndReleasesItsOwnButton) {
  GameObject& brake = button(*canvas, "Brake", {-500, -250});
  GameObject& gas = button(*canvas, "Gas", {500, -250});
  input.pointerDown(7, px({-500, -250}));
  input.pointerDown(8, px({510, -240}));
  frame();
  // The presses run in the order in which the fingers came down.
  EXPECT_EQ(calls(), (std::vector<std::string>{"Brake press", "Gas press"}));
  EXPECT_TRUE(brake.getComponent<Button>()->isPressed());
  EXPECT_TRUE(gas.getComponent<Button>()->isPressed());

  calls().clear();
  input.pointerUp(8, px({510, -240}));
  frame();
  EXPECT_EQ(calls(), (std::vector<std::string>{"Gas release", "Gas click"}));
  EXPECT_TRUE(brake.getComponent<Button>()->isPressed()) << "the other finger still holds the brake";

  calls().clear();
  input.pointerUp(7, px({-500, -250}));
  frame();
  EXPECT_EQ(calls(), (std::vector<std::string>{"Brake release", "Brake click"}));
}

TEST_F(UiInputTest, TwoFingersOnOneButtonPressOnceAndReleaseWithTheLast) {
  button(*canvas, "Gas", {0, 0});
  input.pointerDown(1, px({-50, 0}));
  input.pointerDown(2, px({50, 0}));
  // The first finger lifts before any frame has run, yet no release may follow, because the second
  // still holds the button.
  input.pointerUp(1, px({-50, 0}));
  frame();
  EXPECT_EQ(calls(), (std::vector<std::string>{"Gas press"}));
  input.pointerUp(2, px({50, 0}));
  frame();
  EXPECT_EQ(calls(), (std::vector<std::string>{"Gas press", "Gas release", "Gas click"}));
}

TEST_F(UiInputTest, ClickNeedsTheReleaseOverTheSameButton) {
  button(*canvas, "A", {-300, 0});
  button(*canvas, "B", {300, 0});
  input.pointerDown(-1, px({-300, 0}));
  // A covers x from -400 to -200 and B from 200 to 400, so the finger ends on a button it did not
  // press. A is released without a click and B hears nothing.
  input.pointerMove(-1, px({300, 0}));
  input.pointerUp(-1, px({300, 0}));
  frame();
  EXPECT_EQ(calls(), (std::vector<std::string>{"A press", "A release"})) << "B was never pressed, A was left";
}

TEST_F(UiInputTest, HelperFingersPressAndReleaseIndependently) {
  GameObject& a = button(*canvas, "A", {-300, 0});
  GameObject& b = button(*canvas, "B", {300, 0});
  EXPECT_TRUE(input.pressElement(a));
  EXPECT_TRUE(input.pressElement(b));
  // Each helper press brings a finger of its own, so holding B does not let go of A.
  EXPECT_EQ(input.fingersDown(), 2);
  EXPECT_TRUE(input.releaseElement(a));
  EXPECT_FALSE(input.releaseElement(a)) << "no finger left on A";
  EXPECT_TRUE(b.getComponent<Button>()->isPressed());
  EXPECT_EQ(calls(), (std::vector<std::string>{"A press", "B press", "A release", "A click"}));
  // Pressing the label of a button presses the button.
  EXPECT_TRUE(input.clickElement(*b.findChild("Text")));
}

TEST_F(UiInputTest, ButtonMovedAwayWhileHeldGetsReleaseButNoClick) {
  GameObject& a = button(*canvas, "A", {0, 0});
  ASSERT_TRUE(input.pressElement(a));
  a.setLocalPosition({9990, 9990, 0});
  // True because a finger was holding the button, wherever the button is now. The click is left
  // out since that finger is no longer over it.
  EXPECT_TRUE(input.releaseElement(a));
  EXPECT_EQ(calls(), (std::vector<std::string>{"A press", "A release"}));
}

TEST_F(UiInputTest, HitFilterLetsTapsPassThrough) {
  GameObject& b = button(*canvas, "Filtered", {0, 0});
  bool accept = false;
  Vec2 seen;
  // The lambda reads accept by reference, so the same filter first refuses and later lets taps in.
  b.getComponent<Button>()->hitFilter = [&](Vec2 p) {
    seen = p;
    return accept;
  };
  EXPECT_FALSE(input.clickElement(b));
  input.pointerDown(0, px({20, 10}));
  input.pointerUp(0, px({20, 10}));
  frame();
  EXPECT_TRUE(calls().empty());
  // The button sits at the canvas origin, so the filter's point equals the tapped canvas point,
  // (20, 10), and not its window pixel.
  EXPECT_NEAR(seen.x, 20, 1e-3);
  EXPECT_NEAR(seen.y, 10, 1e-3);
  accept = true;
  EXPECT_TRUE(input.clickElement(b));
}

TEST_F(UiInputTest, FilterOnAPanelCoversItsChildren) {
  GameObject& panel = makePanel(*canvas, "Panel", {600, 400});
  GameObject& b = button(panel, "Inside", {0, 0});
  // The filter sits on the panel's Image, not on the button, and still keeps the button inside
  // from being hit.
  panel.getComponent<Image>()->hitFilter = [](Vec2) { return false; };
  EXPECT_FALSE(input.clickElement(b));
}

TEST_F(UiInputTest, TopmostElementWins) {
  button(*canvas, "First", {0, 0});
  button(*canvas, "Second", {50, 0});
  GameObject& top = makeCanvas(scene(), "Popup", 5);
  button(top, "Popup", {100, 0});
  // Runs one full tap and returns the first call it caused. The list is cleared first, so an
  // earlier tap cannot answer for this one.
  auto tapAt = [&](Vec2 p) {
    calls().clear();
    input.pointerDown(0, px(p));
    input.pointerUp(0, px(p));
    frame();
    return calls().empty() ? std::string("none") : calls().front();
  };
  // Along x, First covers -100 to 100, Second -50 to 150 and Popup 0 to 200. So -90 lies on First
  // alone, -40 on the first two and 20 on all three.
  EXPECT_EQ(tapAt({-90, 0}), "First press");
  EXPECT_EQ(tapAt({-40, 0}), "Second press") << "a later sibling covers an earlier one";
  EXPECT_EQ(tapAt({20, 0}), "Popup press") << "a canvas of higher order covers the other";
  EXPECT_EQ(tapAt({500, 300}), "none");
}

TEST_F(UiInputTest, ParentScaleAndPositionPlaceTheHitBox) {
  GameObject& group = scene().createObject("Group", canvas);
  group.setLocalPosition({100, 50, 0});
  group.setLocalScale({2, 2, 1});
  GameObject& b = button(group, "Scaled", {50, 0}, {100, 40});  // centre (200, 50), 200 x 80 on the canvas
  EXPECT_NEAR(b.getComponent<Button>()->canvasCentre().x, 200, 1e-4);
  struct Case {
    Vec2 at;
    bool hits;
  };
  // The box reaches from 100 to 300 in x and from 10 to 90 in y. Two points lie just inside
  // opposite corners; 305 and 95 are each just past one edge. Ignoring the parent's scale would
  // make the corner points miss.
  for (Case c : {Case{{200, 50}, true}, Case{{295, 85}, true}, Case{{305, 50}, false}, Case{{200, 95}, false},
                 Case{{105, 15}, true}}) {
    // elementAt takes canvas units, so no conversion to pixels is needed here.
    EXPECT_EQ(input.elementAt(c.at) != nullptr, c.hits) << c.at.x << "," << c.at.y;
  }
}

TEST_F(UiInputTest, RotatedElementsAreHitInTheirOwnSpace) {
  GameObject& b = button(*canvas, "Turned", {0, 0}, {300, 40});
  b.setLocalEulerAngles({0, 0, 90});  // now tall and thin
  // After the quarter turn the 300 x 40 box reaches 150 up and down but only 20 to each side, so
  // 140 hits along y and misses along x.
  EXPECT_NE(input.elementAt({0, 140}), nullptr);
  EXPECT_EQ(input.elementAt({140, 0}), nullptr);
}

TEST_F(UiInputTest, WindowPixelsMapThroughTheFittedCanvas) {
  button(*canvas, "Corner", {540, 310}, {100, 100});
  // A window twice the reference size, with black bars left and right.
  input.setScreenSize(2960, 1440);
  // The smaller ratio wins: 2960 / 1280 is 2.3125 and 1440 / 720 is 2. At scale 2 the window shows
  // 2960 / 2 = 1480 canvas units across, from -740 to 740, which is wider than the reference 1280.
  EXPECT_FLOAT_EQ(input.mapping().scale, 2.f);
  Rect visible = input.visibleCanvas();
  EXPECT_NEAR(visible.x, -740, 1e-3);
  EXPECT_NEAR(visible.w, 1480, 1e-3);
  // The window's middle is pixel (1480, 720). Pixels count y downwards, so the canvas height is
  // subtracted: (540, 310) becomes (2560, 100).
  input.pointerDown(0, {1480 + 540 * 2, 720 - 310 * 2});
  input.pointerUp(0, {1480 + 540 * 2, 720 - 310 * 2});
  frame();
  EXPECT_EQ(calls().back(), "Corner click");
}

TEST_F(UiInputTest, SdlTouchAndMouseEventsBecomeFingers) {
  button(*canvas, "Left", {-320, 0});
  button(*canvas, "Right", {320, 0});
  input.setScreenSize(1280, 720);
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  // The release further down reuses this struct, because it must carry the same finger id to let
  // go of the same button.
  e.tfinger.fingerId = 3;
  e.tfinger.x = 0.25f;  // pixel 320: canvas -320
  e.tfinger.y = 0.5f;
  input.handle(fromSdlEvent(e));
  // The mouse event SDL makes up from that touch is ignored.
  SDL_Event fake{};
  fake.type = SDL_MOUSEBUTTONDOWN;
  // SDL marks mouse events made from touches with this id. Counting them would give one touch two
  // fingers.
  fake.button.which = SDL_TOUCH_MOUSEID;
  fake.button.button = SDL_BUTTON_LEFT;
  fake.button.x = 960;
  fake.button.y = 360;
  input.handle(fromSdlEvent(fake));
  SDL_Event mouse{};
  mouse.type = SDL_MOUSEBUTTONDOWN;
  mouse.button.button = SDL_BUTTON_LEFT;
  // Mouse positions are already pixels, unlike the 0 to 1 range of touches: 960 - 640 is canvas x
  // 320, the middle of Right.
  mouse.button.x = 960;
  mouse.button.y = 360;
  input.handle(fromSdlEvent(mouse));
  frame();
  EXPECT_EQ(calls(), (std::vector<std::string>{"Left press", "Right press"}));
  e.type = SDL_FINGERUP;
  input.handle(fromSdlEvent(e));
  mouse.type = SDL_MOUSEBUTTONUP;
  input.handle(fromSdlEvent(mouse));
  frame();
  EXPECT_EQ(input.fingersDown(), 0);
  EXPECT_EQ(calls().back(), "Right click");
}

TEST_F(UiInputTest, BindingsSendOperationsByNameAndWarnOnlyWhenTheyCannot) {
  GameObject& b = button(*canvas, "B", {0, 0});
  auto& events = b.getComponent<Button>()->onClick;
  // Drops the click note that button() bound. The press and release notes stay and appear in the
  // result.
  events.clear();
  GameObject& gone = scene().createObject("Gone");
  events.bind(recorder->gameObject(), "take", 42);
  events.bind(recorder->gameObject(), "noSuchOperation");
  events.bind(gone, "note", "never");
  int listened = 0;
  events.listen([&](const Arg&) { ++listened; });
  // Destroyed after being bound, with a frame before the click, so the binding is left with a
  // target that has gone.
  gone.destroy();
  frame();

  // The log's count is not reset for a test, so only the difference is compared.
  int warningsBefore = log::warningCount();
  EXPECT_TRUE(input.clickElement(b));
  // The bindings that fail do not stop the others: "take" runs, and so does the listener added
  // after them.
  EXPECT_EQ(calls(), (std::vector<std::string>{"B press", "B release", "int 42"}));
  EXPECT_EQ(listened, 1);
  EXPECT_EQ(log::warningCount() - warningsBefore, 2) << "one for the missing operation, one for the lost target";
}

TEST_F(UiInputTest, ScriptCommandsWorkTheUiLikeAFinger) {
  button(*canvas, "Go", {0, 200});
  button(*canvas, "Hidden", {9990, 0});
  makeInputField(*canvas, "Name", "", {300, 60}, {0, -100, 0});
  std::ostringstream out;
  ScriptRunner runner(engine, out);
  addUiCommands(runner, input);
  for (const char* line : {"click Go", "click Hidden", "click Nobody", "click Name", "type Name Jo Jo",
                           "ui-key Backspace", "ui-key NoSuchKey"})
    runner.runLine(line);
  // Seven commands print five lines, because a type or ui-key that works prints nothing. A button
  // that exists but cannot be hit gives ok false, while an unknown object is an error.
  EXPECT_EQ(out.str(),
            "{\"click\":\"Go\",\"ok\":true}\n"
            "{\"click\":\"Hidden\",\"ok\":false}\n"
            "{\"error\":\"no object Nobody\"}\n"
            "{\"click\":\"Name\",\"ok\":true}\n"
            "{\"error\":\"unknown key NoSuchKey\"}\n");
  // "type" takes the rest of the line with its space, giving "Jo Jo", and Backspace then removes
  // the last letter. The unknown key changes nothing.
  EXPECT_EQ(canvas->findChild("Name")->getComponent<InputField>()->text(), "Jo J");
  EXPECT_EQ(calls().back(), "Go click");
}

}  // namespace
}  // namespace mopo::ui

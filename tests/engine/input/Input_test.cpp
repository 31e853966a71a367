// Keyboard input through the engine's frame: per-frame key semantics, actions, SDL events and the
// Vertical axis ramp.
#include <gtest/gtest.h>

#include <sstream>

#include <SDL2/SDL.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputCommands.h"
#include "engine/backends/SdlEvents.h"
#include "engine/script/ScriptRunner.h"

namespace mopo {
namespace {

// With this step and the axis speed of three per second, each frame moves the axis by 0.05, so 10
// frames give 0.5 and 20 give 1.
constexpr float kFrame = 1.f / 60.f;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { input.attach(engine); }
  // Key changes made through setKey() show up in held(), pressed() and released() only after at
  // least one of these frames has run.
  void frames(int n = 1, float dt = kFrame) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }

  // Declared before the engine and so destroyed after it: the hook that attach() leaves in the
  // engine never outlives the Input here. InputLifetime covers the opposite order.
  Input input;
  Engine engine;
};

// SDL_Event is a union whose members all begin with the type, so writing the key fields after it
// leaves the type intact. Keycode and scancode are both filled in because Input answers queries
// for either.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, SDL_Scancode scan, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scan;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

TEST_F(InputTest, AttachProvidesTheService) { EXPECT_EQ(engine.services().get<Input>(), &input); }

TEST_F(InputTest, HeldPressedAndReleasedFollowFrames) {
  input.setKey(SDLK_RIGHT, true);
  EXPECT_FALSE(input.held(SDLK_RIGHT)) << "nothing changes until the frame begins";
  // The frame turns the queued change into state. pressed() and released() mark the change itself
  // and last one frame, while held() lasts as long as the key is down.
  frames();
  EXPECT_TRUE(input.held(SDLK_RIGHT));
  EXPECT_TRUE(input.pressed(SDLK_RIGHT));
  frames();
  EXPECT_TRUE(input.held(SDLK_RIGHT));
  EXPECT_FALSE(input.pressed(SDLK_RIGHT));
  input.setKey(SDLK_RIGHT, false);
  frames();
  EXPECT_FALSE(input.held(SDLK_RIGHT));
  EXPECT_TRUE(input.released(SDLK_RIGHT));
  frames();
  EXPECT_FALSE(input.released(SDLK_RIGHT));
  EXPECT_FALSE(input.held(SDLK_LEFT));
}

// A tap inside one frame is held for the frame that reads it and released on the next, exactly once.
TEST_F(InputTest, ATapBetweenFramesIsSeenOnceAsAOneFrameHold) {
  // What the three queries should return after one frame.
  struct Frame {
    bool held, pressed, released;
  };
  struct Case {
    const char* what;
    // When true, the key has been held for a frame and its release is still unread, so the next
    // frame finds up, down, up in its queue instead of down, up.
    bool heldBefore;
  };
  for (Case c : {Case{"from up", false}, Case{"while held: up, down, up", true}}) {
    SCOPED_TRACE(c.what);
    // Each case gets its own Input and Engine, so no key state carries over from the one before.
    Input fresh;
    Engine e;
    fresh.attach(e);
    if (c.heldBefore) {
      fresh.setKey(SDLK_ESCAPE, true);
      e.frame(kFrame);
      fresh.setKey(SDLK_ESCAPE, false);
    }
    // Both changes arrive before any frame. Looking only at the final state would find the key up
    // and lose the tap.
    fresh.setKey(SDLK_ESCAPE, true);
    fresh.setKey(SDLK_ESCAPE, false);
    // The tap reads as a press, then a release, then nothing. In the second case the earlier
    // release is not reported by itself: the first frame shows a new press with released false,
    // although the key was already held.
    const Frame expected[] = {{true, true, false}, {false, false, true}, {false, false, false}};
    for (const Frame& f : expected) {
      e.frame(kFrame);
      EXPECT_EQ(fresh.held(SDLK_ESCAPE), f.held);
      EXPECT_EQ(fresh.pressed(SDLK_ESCAPE), f.pressed);
      EXPECT_EQ(fresh.released(SDLK_ESCAPE), f.released);
      // Escape is bound to Pause by default, and the action has to show the same one-frame tap as
      // its key.
      EXPECT_EQ(fresh.pressed(Action::Pause), f.pressed);
      EXPECT_EQ(fresh.held(Action::Pause), f.held);
    }
  }
  // A tapped throttle moves the axis for its one frame.
  input.setKey(SDLK_RIGHT, true);
  input.setKey(SDLK_RIGHT, false);
  frames();
  EXPECT_GT(input.verticalAxis(), 0.f);
  // The raw value jumps to 1 for the frame of the tap and drops back on the next, while
  // verticalAxis() only ramps towards it.
  EXPECT_EQ(input.rawValue(input.verticalId()), 1.f);
  frames();
  EXPECT_EQ(input.rawValue(input.verticalId()), 0.f);
}

TEST_F(InputTest, SdlEventsFeedKeycodeAndScancodeAndIgnoreRepeats) {
  // handle() returns true for an event it uses. One key event must update both the keycode and the
  // scancode state.
  EXPECT_TRUE(input.handle(fromSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_w, SDL_SCANCODE_W))));
  frames();
  EXPECT_TRUE(input.held(SDLK_w));
  EXPECT_TRUE(input.held(ScanCode{SDL_SCANCODE_W}));
  EXPECT_TRUE(input.pressed(ScanCode{SDL_SCANCODE_W}));
  EXPECT_TRUE(input.held(Action::Throttle));

  input.handle(fromSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_w, SDL_SCANCODE_W, true)));
  frames();
  EXPECT_FALSE(input.pressed(SDLK_w)) << "a repeat is not a new press";

  input.handle(fromSdlEvent(keyEvent(SDL_KEYUP, SDLK_w, SDL_SCANCODE_W)));
  // A late repeat after the release.
  input.handle(fromSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_w, SDL_SCANCODE_W, true)));
  // The release and the late repeat are read in this one frame. If the repeat counted as a press,
  // the key would still be held here.
  frames();
  EXPECT_FALSE(input.held(SDLK_w));
  EXPECT_TRUE(input.released(ScanCode{SDL_SCANCODE_W}));

  // Input has no use for mouse motion, so handle() returns false.
  SDL_Event other{};
  other.type = SDL_MOUSEMOTION;
  EXPECT_FALSE(input.handle(fromSdlEvent(other)));
}

TEST_F(InputTest, LosingFocusReleasesHeldKeys) {
  input.setKey(SDLK_RIGHT, true);
  frames();
  // No key-up event is sent in this test. Losing focus alone must let go of the key, and it shows
  // as an ordinary release, so code waiting for released() still sees it.
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  EXPECT_TRUE(input.handle(fromSdlEvent(focus)));
  frames();
  EXPECT_FALSE(input.held(Action::Throttle));
  EXPECT_TRUE(input.released(Action::Throttle));
}

// SDL's app events on phones: the game knows it is in the background until it comes back, and a
// held pedal does not stay down across the pause.
TEST_F(InputTest, BackgroundLastsFromWillEnterToDidEnterForeground) {
  input.setKey(SDLK_RIGHT, true);
  frames();
  SDL_Event e{};
  e.type = SDL_APP_WILLENTERBACKGROUND;
  EXPECT_TRUE(input.handle(fromSdlEvent(e)));
  // The background flag changes inside handle(), without waiting for a frame; the held key is let
  // go only when the next frame runs.
  EXPECT_TRUE(input.inBackground());
  frames();
  EXPECT_FALSE(input.held(Action::Throttle));
  e.type = SDL_APP_DIDENTERFOREGROUND;
  EXPECT_TRUE(input.handle(fromSdlEvent(e)));
  EXPECT_FALSE(input.inBackground());
}

TEST_F(InputTest, ActionsHoldWhileAnyBoundKeyIsDown) {
  struct Case {
    SDL_Keycode key;
    Action action;
  };
  // These are the default bindings: four keys each for Throttle and Brake, one each for Pause and
  // Fullscreen.
  for (Case c : {Case{SDLK_RIGHT, Action::Throttle}, Case{SDLK_UP, Action::Throttle}, Case{SDLK_d, Action::Throttle},
                 Case{SDLK_w, Action::Throttle}, Case{SDLK_LEFT, Action::Brake}, Case{SDLK_DOWN, Action::Brake},
                 Case{SDLK_a, Action::Brake}, Case{SDLK_s, Action::Brake}, Case{SDLK_ESCAPE, Action::Pause},
                 Case{SDLK_F11, Action::Fullscreen}}) {
    input.setKey(c.key, true);
    frames();
    // Checking all four actions, not just the expected one, also catches a key that is bound to a
    // second action.
    for (Action a : {Action::Throttle, Action::Brake, Action::Pause, Action::Fullscreen}) {
      EXPECT_EQ(input.held(a), a == c.action) << SDL_GetKeyName(c.key);
      EXPECT_EQ(input.pressed(a), a == c.action) << SDL_GetKeyName(c.key);
    }
    // The key must be up again before the next case, or its action would still be held when
    // another is expected alone.
    input.setKey(c.key, false);
    frames();
    EXPECT_TRUE(input.released(c.action)) << SDL_GetKeyName(c.key);
  }
}

TEST_F(InputTest, BindingsCanChange) {
  input.bind(Action::Throttle, SDLK_SPACE);
  // Binding the same key twice adds it once: four default keys plus Space make five.
  input.bind(Action::Throttle, SDLK_SPACE);
  EXPECT_EQ(input.bindings(Action::Throttle).size(), 5u);
  input.setKey(SDLK_SPACE, true);
  frames();
  EXPECT_TRUE(input.held(Action::Throttle));
  // Clearing the bindings lets go of the action at the next frame even though its key never went
  // up.
  input.clearBindings(Action::Throttle);
  frames();
  EXPECT_FALSE(input.held(Action::Throttle));
  EXPECT_TRUE(input.held(SDLK_SPACE)) << "the key itself is still down";
}

TEST_F(InputTest, VerticalAxisRampsAtThreePerSecondAndBack) {
  input.setKey(SDLK_UP, true);
  frames(10);
  EXPECT_NEAR(input.verticalAxis(), 0.5f, 1e-5f);
  EXPECT_EQ(input.rawValue(input.verticalId()), 1.f);
  // At 0.05 a frame these would carry the axis from 0.5 to 1.5; it stops at the raw value, 1.
  frames(20);
  EXPECT_FLOAT_EQ(input.verticalAxis(), 1.f);
  frames(30);
  EXPECT_FLOAT_EQ(input.verticalAxis(), 1.f) << "never past the raw value";

  input.setKey(SDLK_UP, false);
  frames(10);
  EXPECT_NEAR(input.verticalAxis(), 0.5f, 1e-5f);
  EXPECT_EQ(input.rawValue(input.verticalId()), 0.f);
  // The way back is limited too: 20 frames from 0.5 would reach -0.5, but the axis stops at 0.
  frames(20);
  EXPECT_FLOAT_EQ(input.verticalAxis(), 0.f);

  input.setKey(SDLK_s, true);
  frames(10);
  EXPECT_NEAR(input.verticalAxis(), -0.5f, 1e-5f);
  EXPECT_EQ(input.rawValue(input.verticalId()), -1.f);
}

TEST_F(InputTest, BothDirectionsTogetherGiveZeroRaw) {
  input.setKey(SDLK_RIGHT, true);
  frames(30);
  // The keys cancel out, 1 - 1 = 0, so the axis falls back as if both were up.
  input.setKey(SDLK_LEFT, true);
  frames();
  EXPECT_EQ(input.rawValue(input.verticalId()), 0.f);
  // With the frame above this makes 15 steps down: 1 - 15 * 0.05 = 0.25.
  frames(14);
  EXPECT_NEAR(input.verticalAxis(), 0.25f, 1e-5f);
  // Five frames would be enough. The rest check that the axis settles on exactly 0 and does not
  // swing past it.
  frames(30);
  EXPECT_EQ(input.verticalAxis(), 0.f);
}

TEST_F(InputTest, ReversingGlidesThroughZeroUnlessSnapping) {
  for (bool snap : {false, true}) {
    AxisSettings s;
    s.snap = snap;
    input.setAxisSettings(input.verticalId(), s);
    input.setKey(SDLK_RIGHT, true);
    frames(30);
    // Release and opposite press fall in the same frame, so the raw value goes from 1 straight to
    // -1.
    input.setKey(SDLK_RIGHT, false);
    input.setKey(SDLK_LEFT, true);
    frames();
    // Without snap the first step goes down from full: 1 - 0.05 = 0.95. With snap the axis is
    // first set to zero, which gives 0 - 0.05 = -0.05.
    EXPECT_NEAR(input.verticalAxis(), snap ? -0.05f : 0.95f, 1e-5f);
    input.setKey(SDLK_LEFT, false);
    // More than enough frames to bring the axis back to 0, so the second pass starts from rest.
    frames(60);
  }
}

TEST_F(InputTest, AxisRunsOnScaledTime) {
  engine.time().timeScale = 0.5f;
  input.setKey(SDLK_d, true);
  // At half speed a frame moves the axis by 0.025, so ten give 0.25. With a scale of 0 the step is
  // 0 and the axis keeps its value.
  frames(10);
  EXPECT_NEAR(input.verticalAxis(), 0.25f, 1e-5f);
  engine.time().timeScale = 0.f;
  frames(10);
  EXPECT_NEAR(input.verticalAxis(), 0.25f, 1e-5f);
  EXPECT_TRUE(input.held(Action::Throttle)) << "keys still register while paused";
}

TEST_F(InputTest, AxisNamesResolveToIds) {
  AxisId vertical = input.axis("Vertical");
  ASSERT_TRUE(vertical.valid());
  EXPECT_EQ(vertical.index, input.verticalId().index);
  AxisId unknown = input.axis("Sideways");
  EXPECT_FALSE(unknown.valid());
  // An id from an unknown name can still be passed to value(), which reads 0.
  EXPECT_EQ(input.value(unknown), 0.f);
}

TEST(InputLifetime, HookOutlivingTheInputDoesNothing) {
  Engine engine;
  {
    // Created after the engine, the reverse of the fixture, so it dies at the end of this block
    // while the engine still has its hook.
    Input input;
    input.attach(engine);
    engine.frame(kFrame);
  }
  engine.frame(kFrame);  // would touch a dead Input if the hook were unguarded
  SUCCEED();
}

TEST_F(InputTest, ScriptCommandsPressKeysAndReadTheAxis) {
  std::ostringstream out;
  ScriptRunner runner(engine, out);
  addInputCommands(runner, input);
  runner.runLine("key Right down");
  // Ten frames with Right down bring the axis to the 0.5 looked for below.
  runner.runLine("frames 10");
  runner.runLine("axis");
  runner.runLine("axis Vertical");
  // From here on each line is wrong in its own way. The runner must report each one and go on to
  // the next.
  runner.runLine("axis Sideways");
  runner.runLine("axis Vertical extra");
  runner.runLine("key Bogus down");
  runner.runLine("key Right sideways");
  std::string text = out.str();
  std::istringstream lines(text);
  std::string plain, named;
  // The two axis replies are the first lines of output, so the key and frames commands before them
  // must print nothing.
  std::getline(lines, plain);
  std::getline(lines, named);
  EXPECT_NE(plain.find("\"value\":0.5"), std::string::npos) << text;
  EXPECT_EQ(plain, named) << "axis and axis Vertical read the same";
  EXPECT_NE(text.find("unknown axis: Sideways"), std::string::npos) << text;
  EXPECT_NE(text.find("usage: axis [NAME]"), std::string::npos) << text;
  EXPECT_NE(text.find("unknown key: Bogus"), std::string::npos) << text;
  EXPECT_NE(text.find("usage: key NAME down|up"), std::string::npos) << text;
  EXPECT_EQ(keyFromName("F11"), SDLK_F11);
  // A letter's name is upper case, but its SDL keycode is the lower-case one.
  EXPECT_EQ(keyFromName("W"), SDLK_w);
}

}  // namespace
}  // namespace mopo

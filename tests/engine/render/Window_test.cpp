// The window, its event pump and the real-time loop, on SDL's dummy video driver.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/RunLoop.h"
#include "engine/backends/NativeWindow.h"
#include "engine/render/Window.h"
#include "engine/render/WindowBackend.h"

namespace mopo {
namespace {

SDL_Event keyDown(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  return e;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!window.ok()) GTEST_SKIP() << "no video driver: " << SDL_GetError();
  }
  Window window;
};

TEST_F(WindowTest, OpensAtTheReferenceSizeWithARenderer) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window.native().window, &w, &h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  EXPECT_NE(window.native().renderer, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(window.native().window), "Mopo");
}

TEST_F(WindowTest, EveryListenerSeesEveryEvent) {
  std::vector<InputEvent::Type> first, second;
  std::vector<KeyCode> keys;
  window.addEventListener([&](const InputEvent& e) {
    first.push_back(e.type);
    if (e.type == InputEvent::Type::KeyDown) keys.push_back(e.key);
    return true;  // handled, but the next listener still hears it
  });
  window.addEventListener([&](const InputEvent& e) {
    second.push_back(e.type);
    return false;
  });
  SDL_Event user{};
  user.type = SDL_USEREVENT;
  SDL_PushEvent(&user);
  SDL_Event key = keyDown(SDLK_a);
  SDL_PushEvent(&key);
  EXPECT_TRUE(window.pollEvents());
  EXPECT_NE(std::find(first.begin(), first.end(), InputEvent::Type::Other), first.end()) << "the user event";
  EXPECT_EQ(keys, std::vector<KeyCode>{SDLK_a}) << "as the engine's key event";
  EXPECT_EQ(first, second);
}

TEST_F(WindowTest, F11TogglesDesktopFullscreen) {
  ASSERT_FALSE(window.fullscreen());
  SDL_Event f11 = keyDown(SDLK_F11);
  SDL_PushEvent(&f11);
  window.pollEvents();
  EXPECT_TRUE(window.fullscreen());
  SDL_PushEvent(&f11);
  window.pollEvents();
  EXPECT_FALSE(window.fullscreen());
}

TEST_F(WindowTest, RunLoopDrawsFramesUntilTheWindowCloses) {
  Engine engine;
  engine.time().targetFrameRate = 0;  // no pacing needed here
  engine.registerScene(0, "s", [](Scene& s) { s.createObject("Main Camera").addComponent<Camera>(); });
  engine.loadSceneNow(0);
  Renderer renderer(makeWindowBackend(window));
  renderer.install(engine);
  int drawn = 0;
  RunOptions options;
  options.maxFrames = 3;
  options.afterFrame = [&](float dt) {
    EXPECT_GE(dt, 0.f);
    ++drawn;
  };
  EXPECT_EQ(runRealtime(engine, window, options), 3);
  EXPECT_EQ(engine.time().frameCount, 3);
  EXPECT_EQ(drawn, 3);
  EXPECT_EQ(renderer.screen().width, 1280);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  options.maxFrames = -1;
  EXPECT_EQ(runRealtime(engine, window, options), 0);
  EXPECT_TRUE(engine.quitRequested());
  renderer.uninstall(engine);
}

}  // namespace
}  // namespace mopo

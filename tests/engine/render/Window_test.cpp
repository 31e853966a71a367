// The window, its event pump and the real-time loop, on SDL's dummy video driver.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/RunLoop.h"
#include "engine/backends/NativeWindow.h"
#include "engine/backends/SdlBackend.h"
#include "engine/render/Window.h"
#include "engine/render/WindowBackend.h"

namespace mopo {
namespace {

// Checks the window through real SDL state: events are pushed into SDL's process-wide queue, and
// the tests read back what listeners, the fullscreen flag and the run loop make of them. The
// fixture opens a new window for each test and skips the test if that fails. One test joins
// engine, window, backend and renderer to draw real frames. The last two check how the drawing
// path is chosen, first from plain strings and flags, then through windows opened under
// environment variables, which they must put back because later tests share them.
SDL_Event keyDown(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  return e;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip raised in SetUp keeps the test body from running, so the bodies can use the native
    // handles without checking them again.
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
  // A user event has no engine type of its own in this test, so it must arrive as Other rather
  // than be dropped.
  SDL_Event user{};
  user.type = SDL_USEREVENT;
  SDL_PushEvent(&user);
  SDL_Event key = keyDown(SDLK_a);
  SDL_PushEvent(&key);
  EXPECT_TRUE(window.pollEvents());
  // Searched for rather than compared with a fixed list, because opening a window can make SDL
  // queue events of its own ahead of these two.
  EXPECT_NE(std::find(first.begin(), first.end(), InputEvent::Type::Other), first.end()) << "the user event";
  EXPECT_EQ(keys, std::vector<KeyCode>{SDLK_a}) << "as the engine's key event";
  EXPECT_EQ(first, second);
}

TEST_F(WindowTest, F11TogglesDesktopFullscreen) {
  ASSERT_FALSE(window.fullscreen());
  SDL_Event f11 = keyDown(SDLK_F11);
  // SDL copies the event into its queue, so the same struct can be pushed again for the second
  // toggle.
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
  double busy = 0, total = 0;
  RunOptions options;
  // No quit event is queued for the first run, so this budget is what ends it.
  options.maxFrames = 3;
  options.busySeconds = &busy;
  options.afterFrame = [&](float dt) {
    EXPECT_GE(dt, 0.f);
    total += dt;
    ++drawn;
  };
  EXPECT_EQ(runRealtime(engine, window, options), 3);
  EXPECT_EQ(engine.time().frameCount, 3);
  EXPECT_EQ(drawn, 3);
  EXPECT_GT(busy, 0);
  // The slack of a millisecond absorbs rounding: total is added up from float steps, while busy is
  // a double.
  EXPECT_LE(busy, total + 1e-3) << "working time is part of the frames' time";
  EXPECT_EQ(renderer.screen().width, 1280);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // The second run has to end through the queued quit. Its result of 0 shows that the quit is seen
  // before a frame is counted.
  options.maxFrames = -1;
  EXPECT_EQ(runRealtime(engine, window, options), 0);
  EXPECT_TRUE(engine.quitRequested());
  // Uninstalled while both the engine and the renderer are still alive.
  renderer.uninstall(engine);
}

// Which path a window takes, from what SDL says of its renderer and the GL_RENDERER of its context.
TEST(WindowDrawingTest, SoftwareOpenGlDrawsOnTheCpuAndRealGpusKeepTheirPath) {
  using enum WindowDrawing;
  struct Case {
    bool accelerated;
    const char* glRenderer;
    const char* forced;  // MOPO_RENDERER
    WindowDrawing expected;
  };
  // The AMD row names LLVM and still expects Gpu, so that word alone must not mark a software
  // renderer. The forced rows show that case is ignored ("CPU") and that a forced path wins in
  // both directions.
  const Case cases[] = {
      {true, "llvmpipe (LLVM 15.0.6, 256 bits)", nullptr, Cpu},
      {true, "softpipe", nullptr, Cpu},
      {true, "Software Rasterizer", nullptr, Cpu},
      {true, "swrast", nullptr, Cpu},
      {true, "SWR (LLVM 6.0.0, 256 bits)", nullptr, Cpu},
      {true, "zink (lavapipe)", nullptr, Cpu},
      {true, "D3D12 (Microsoft Basic Render Driver)", nullptr, Cpu},
      {true, "GDI Generic", nullptr, Cpu},
      {true, "Apple Software Renderer", nullptr, Cpu},
      {true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", nullptr, Gpu},
      {true, "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", nullptr, Gpu},
      {true, "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", nullptr, Gpu},
      {true, "Apple M1", nullptr, Gpu},
      {true, "", nullptr, Gpu},       // an accelerated renderer that is not OpenGL (Direct3D, Metal)
      {false, "", nullptr, Cpu},      // SDL's own software renderer
      {true, "llvmpipe (LLVM 15.0.6, 256 bits)", "gpu", Gpu},
      {true, "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", "cpu", Cpu},
      {true, "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", "CPU", Cpu},
      {false, "", "gpu", Gpu},
      {true, "llvmpipe (LLVM 15.0.6, 256 bits)", "", Cpu},       // empty: the window chooses
      {true, "llvmpipe (LLVM 15.0.6, 256 bits)", "fast", Cpu},   // unknown: ignored
      {true, "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", "fast", Gpu},
  };
  for (const Case& c : cases)
    EXPECT_EQ(chooseWindowDrawing(c.accelerated, c.glRenderer, forcedWindowDrawing(c.forced)), c.expected)
        << c.glRenderer << " accelerated " << c.accelerated << " forced " << (c.forced ? c.forced : "(unset)");
}

// The dummy driver has no OpenGL: SDL's software renderer, so our CPU renderer draws, unless forced.
TEST(WindowDrawingTest, TheWindowFollowsTheChoiceAndTheForcingVariable) {
  // Run by hand on a machine with a display or EGL, SDL would pick a driver that has OpenGL.
  const char* before = SDL_getenv("SDL_VIDEODRIVER");
  // Copied, because the pointer from SDL_getenv may not stay valid once the variable is set again.
  const std::string driver = before ? before : "";
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  // A destructor does the restoring, so it also happens when GTEST_SKIP returns from inside the
  // loop.
  struct RestoreDriver {
    const std::string& driver;
    ~RestoreDriver() { SDL_setenv("SDL_VIDEODRIVER", driver.c_str(), 1); }
  } restore{driver};
  struct Case {
    const char* forced;
    WindowDrawing expected;
  };
  for (Case c : {Case{nullptr, WindowDrawing::Cpu}, Case{"gpu", WindowDrawing::Gpu}, Case{"cpu", WindowDrawing::Cpu}}) {
    if (c.forced) SDL_setenv("MOPO_RENDERER", c.forced, 1);
    else SDL_setenv("MOPO_RENDERER", "", 1);
    Window window;
    // Cleared before the skip below can return, so a forced value does not reach later tests. The
    // window must already have read it while being constructed, or the "gpu" case would report
    // Cpu.
    SDL_setenv("MOPO_RENDERER", "", 1);
    if (!window.ok()) GTEST_SKIP() << "no video driver: " << SDL_GetError();
    // Forcing changes the drawing path, not what the window reports about SDL's renderer: this
    // stays false for "gpu" too.
    EXPECT_FALSE(window.accelerated());
    EXPECT_EQ(window.drawing(), c.expected) << (c.forced ? c.forced : "(unset)");
    std::unique_ptr<RenderBackend> backend = makeWindowBackend(window);
    EXPECT_EQ(dynamic_cast<SdlBackend*>(backend.get()) != nullptr, c.expected == WindowDrawing::Gpu);
  }
}

}  // namespace
}  // namespace mopo

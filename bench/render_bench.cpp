// One busy frame in the software renderer at 1280x720: 300 rotated world sprites of varied pictures,
// 50 UI elements and 2 particle effects. The counter frame_software_1280x720_ms is the median time to
// draw it, with every picture and text already cached as a running game has them.
//
// BM_window_software: the same frame drawn and shown in a 1280x720 window that has no accelerated
// renderer, as the game does it: its own CPU back-end on its threads, the frame uploaded to one
// streaming texture and presented through SDL; window_software_fps is frames shown per second.
// BM_window_sdl_software is the baseline: the same frames through SDL's own software renderer. The
// window opens on the video driver SDL_VIDEODRIVER names (bench/report runs it on X11 in an Xvfb
// server, whose OpenGL is Mesa's software one); without one, on SDL's dummy driver, where presenting
// costs SDL's copy to the window surface but no trip to a display server. The window chooses its
// path as the game's does; on a real GPU the benchmark skips.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/fx/ParticlePresets.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/ArtPictures.h"
#include "engine/render/Camera.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/SoftwareRaster.h"
#include "engine/backends/SdlBackend.h"
#include "engine/backends/NativeWindow.h"
#include "engine/render/Window.h"
#include "engine/render/WindowBackend.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/vector/PictureLibrary.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "scenes/Assets.h"

namespace {

using namespace mopo;

constexpr std::array<const char*, 6> kPictures{"wheel", "moped", "rider", "coin", "fuel", "coin10"};

// A HUD of 50 real UI elements on one canvas: 10 buttons (button, face and caption each), 10 pictures
// and 10 labels, as a garage or pause screen would have.
void buildHud(Scene& scene) {
  GameObject& canvas = ui::makeCanvas(scene, "Canvas");
  for (int i = 0; i < 10; ++i) {
    float x = -560.f + static_cast<float>(i % 5) * 150.f, y = 300.f - static_cast<float>(i / 5) * 80.f;
    ui::makeButton(canvas, "Button", "Go " + std::to_string(i), {130, 60}, {x, y, 0});
    GameObject& icon = scene.createObject("Icon", &canvas);
    icon.setLocalPosition({x, y - 170.f, 0});
    auto& image = icon.addComponent<ui::Image>(kPictures[static_cast<std::size_t>(i) % kPictures.size()]);
    image.size = {56, 56};
    image.preserveAspect = true;
    image.color.a = i % 7 == 0 ? 0.6f : 1.f;
    ui::makeLabel(canvas, "Label", "Label " + std::to_string(i * 37) + " pts", {260, 34}, 24, {420.f, 330.f - static_cast<float>(i) * 34.f, 0})
        .getComponent<ui::Text>()
        ->outline = true;
  }
}

// A dirt spray running behind a wheel and a burst of confetti in flight.
void buildEffects(Scene& scene) {
  GameObject& spray = scene.createObject("DirtSpray");
  spray.setPosition({-3, -4, 0});
  auto& dirt = spray.addComponent<ParticleSystem>();
  makeDirtSpray(dirt);
  dirt.settings.playOnStart = true;
  GameObject& party = scene.createObject("Confetti");
  party.setPosition({3, -3, 0});
  auto& confetti = party.addComponent<ParticleSystem>();
  makeConfetti(confetti);
  confetti.settings.playOnStart = true;
}

// Sprites of a busy level: 0.4 m to 1.6 m on the longer side (24 to 96 pixels), overlapping about
// once over the screen in all.
void buildScene(Scene& scene, const PictureSource& pictures) {
  GameObject& cam = scene.createObject("Main Camera");
  cam.setPosition({0, 0, -10});
  cam.addComponent<Camera>().orthographicSize = 6;
  for (int i = 0; i < 300; ++i) {
    GameObject& o = scene.createObject("sprite");
    float x = -10.f + static_cast<float>(i % 20) * 1.05f;
    float y = -5.f + static_cast<float>(i / 20) * 0.7f;
    o.setPosition({x, y, 0});
    o.setRotationZ(static_cast<float>(i * 23 % 360));
    const char* name = kPictures[static_cast<std::size_t>(i) % kPictures.size()];
    Vec2 design = pictures.designSize(pictures.find(name));
    float longer = 0.4f + static_cast<float>(i * 7 % 13) * 0.1f;
    auto& sprite = o.addComponent<SpriteRenderer>(name);
    sprite.setSize(design * (longer / std::max(design.x, design.y)));
    sprite.order = i % 3;
  }
  buildHud(scene);
  buildEffects(scene);
}

// The busy scene, loaded.
struct BusyScene {
  vector::PictureLibrary library;
  std::unique_ptr<ArtPictures> art;
  Engine engine;

  BusyScene() {
    library.loadFolder(artFolder());
    art = std::make_unique<ArtPictures>(library);
    engine.services().provide<PictureSource>(art.get());
    engine.registerScene(0, "bench", [this](Scene& scene) { buildScene(scene, *art); });
    engine.loadSceneNow(0);
  }
  // Turns every sprite a little, as a moving scene would.
  void turnSprites() {
    for (const auto& root : engine.scene()->roots())
      if (root->getComponent<SpriteRenderer>()) root->setRotationZ(root->rotationZ() + 1.f);
  }
};

void frameSoftware(benchmark::State& state, const char* counter) {
  BusyScene busy;
  Engine& engine = busy.engine;
  ArtPictures& art = *busy.art;
  OffscreenRenderer offscreen(1280, 720, RendererConfig{&art});
  offscreen.renderer().install(engine);
  // Rasterise and cache everything, and let the effects fill up: 40 spray bits and 70 confetti pieces.
  for (int i = 0; i < 30; ++i) engine.frame(1.f / 60.f);

  std::vector<double> ms;
  std::int64_t frame = 0;
  for (auto _ : state) {
    ++frame;
    busy.turnSprites();
    auto start = std::chrono::steady_clock::now();
    offscreen.renderer().draw(*engine.scene());
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  state.counters[counter] = ms.empty() ? 0 : ms[ms.size() / 2];
  state.counters["pictures"] = offscreen.renderer().lastFrame().pictures;
  state.counters["texts"] = offscreen.renderer().lastFrame().texts;
  state.counters["rects"] = offscreen.renderer().lastFrame().rects;
}

void BM_frame_software_1280x720(benchmark::State& state) { frameSoftware(state, "frame_software_1280x720_ms"); }
BENCHMARK(BM_frame_software_1280x720)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same frame with the raster's inner loops held to one path (0 one pixel at a time, 1 SSE2, 2
// AVX2, 3 AVX-512 where the CPU has them), the baselines of the path the game takes, run beside it.
void BM_frame_software_path(benchmark::State& state) {
  const auto path = static_cast<raster::Path>(state.range(0));
  raster::setPath(path);
  if (raster::currentPath() != path) {
    raster::setPath(raster::fastestPath());
    state.SkipWithError("this CPU lacks the path");
    return;
  }
  frameSoftware(state, "frame_ms");
  raster::setPath(raster::fastestPath());
}
BENCHMARK(BM_frame_software_path)->Unit(benchmark::kMillisecond)->MinTime(1.0)->DenseRange(0, 3);

void windowFrames(benchmark::State& state, bool ownRenderer) {
  const char* driver = SDL_getenv("SDL_VIDEODRIVER");
  if (!driver || !*driver) SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  // Our renderer takes the window as the game gets it, which finds out itself that an X server's
  // OpenGL is software; the baseline is SDL's software renderer on the window's own pixels.
  if (ownRenderer) {
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  } else {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  BusyScene busy;
  Window window(WindowConfig{"bench", 1280, 720, false, false});
  if (!window.ok() || window.drawing() != WindowDrawing::Cpu || window.accelerated()) {
    state.SkipWithError("no unaccelerated window to draw in (a real GPU draws with SDL's renderer)");
    return;
  }
  std::unique_ptr<RenderBackend> backend =
      ownRenderer ? makeWindowBackend(window) : std::make_unique<SdlBackend>(window.native().renderer);
  Renderer renderer(std::move(backend), RendererConfig{busy.art.get()});
  renderer.install(busy.engine);
  for (int i = 0; i < 30; ++i) {
    busy.engine.frame(1.f / 60.f);
    window.present();
  }
  renderer.uninstall(busy.engine);
  std::int64_t frames = 0;
  double seconds = 0, drawing = 0;
  for (auto _ : state) {
    busy.turnSprites();
    auto start = std::chrono::steady_clock::now();
    renderer.draw(*busy.engine.scene());
    auto drawn = std::chrono::steady_clock::now();
    window.present();
    auto shown = std::chrono::steady_clock::now();
    drawing += std::chrono::duration<double>(drawn - start).count();
    seconds += std::chrono::duration<double>(shown - start).count();
    ++frames;
  }
  // Where a frame's time goes: drawing (with the upload for our renderer) and presenting.
  if (frames > 0) {
    state.counters["draw_ms"] = drawing * 1000 / static_cast<double>(frames);
    state.counters["present_ms"] = (seconds - drawing) * 1000 / static_cast<double>(frames);
  }
  busy.engine.unloadScene();
  state.SetLabel(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "");
  state.counters[ownRenderer ? "window_software_fps" : "window_sdl_software_fps"] =
      seconds > 0 ? static_cast<double>(frames) / seconds : 0;
}

void BM_window_software(benchmark::State& state) { windowFrames(state, true); }
BENCHMARK(BM_window_software)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_window_sdl_software(benchmark::State& state) { windowFrames(state, false); }
BENCHMARK(BM_window_sdl_software)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

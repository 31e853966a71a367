// One busy frame in the software renderer at 1280x720: 300 rotated world sprites of varied pictures,
// 50 UI pictures and 20 text labels. The counter frame_software_1280x720_ms is the median frame time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/ArtPictures.h"
#include "engine/render/Camera.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/vector/PictureLibrary.h"

namespace {

using namespace mopo;

constexpr std::array<const char*, 6> kPictures{"wheel", "moped", "rider", "coin", "fuel", "coin10"};

// A HUD-like layer: a grid of pictures and a column of labels on the canvas.
class HudLayer : public Component, public Drawable {
  MOPO_COMPONENT(HudLayer)
 public:
  Drawable* asDrawable() override { return this; }
  DrawPass drawPass() const override { return DrawPass::Ui; }
  void draw(DrawContext& context) override {
    if (ids_.empty())
      for (const char* name : kPictures) ids_.push_back(context.picture(name));
    for (int i = 0; i < 50; ++i) {
      Affine t = Affine::trs({-600.f + static_cast<float>(i % 10) * 120.f, 300.f - static_cast<float>(i / 10) * 70.f, 0}, {}, {1, 1, 1});
      context.drawPicture(ids_[static_cast<std::size_t>(i) % ids_.size()], t, {56, 56}, Color{}, i % 7 == 0 ? 0.6f : 1.f);
    }
    TextStyle style;
    style.size = 24;
    style.outline = true;
    for (int i = 0; i < 20; ++i) {
      Affine t = Affine::trs({420.f, 330.f - static_cast<float>(i) * 34.f, 0}, {}, {1, 1, 1});
      context.drawText(labels_[static_cast<std::size_t>(i)], t, {}, style);
    }
  }

 private:
  std::vector<PictureId> ids_;
  std::array<std::string, 20> labels_ = [] {
    std::array<std::string, 20> l;
    for (int i = 0; i < 20; ++i) l[static_cast<std::size_t>(i)] = "Label " + std::to_string(i * 37) + " pts";
    return l;
  }();
};

const TypeInfo& HudLayer::staticType() {
  static const TypeInfo info = TypeBuilder<HudLayer>("HudLayer").build();
  return info;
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
  scene.createObject("hud").addComponent<HudLayer>();
}

void BM_frame_software_1280x720(benchmark::State& state) {
  vector::PictureLibrary library;
  library.loadFolder(vector::PictureLibrary::defaultFolder());
  ArtPictures art(library);
  Engine engine;
  engine.services().provide<PictureSource>(&art);
  engine.registerScene(0, "bench", [&art](Scene& scene) { buildScene(scene, art); });
  engine.loadSceneNow(0);
  OffscreenRenderer offscreen(1280, 720, RendererConfig{&art});
  offscreen.renderer().install(engine);
  for (int i = 0; i < 3; ++i) engine.frame(1.f / 60.f);  // rasterise and cache everything first

  std::vector<double> ms;
  std::int64_t frame = 0;
  for (auto _ : state) {
    // Turn every sprite a little, as a moving scene would.
    ++frame;
    for (const auto& root : engine.scene()->roots())
      if (root->getComponent<SpriteRenderer>()) root->setRotationZ(root->rotationZ() + 1.f);
    auto start = std::chrono::steady_clock::now();
    offscreen.renderer().draw(*engine.scene());
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  state.counters["frame_software_1280x720_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
  state.counters["pictures"] = offscreen.renderer().lastFrame().pictures;
  state.counters["texts"] = offscreen.renderer().lastFrame().texts;
}
BENCHMARK(BM_frame_software_1280x720)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// Rounded boxes (UI shapes, fields, bars) drawn by the renderer in one piece: even inside, cut at the
// corners, and translucent ones leave the screen opaque.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Widgets.h"

namespace mopo {
namespace {

std::string str(Rgba8 p) {
  return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," + std::to_string(p.a) + ")";
}

class RoundedBoxTest : public ::testing::TestWithParam<OffscreenKind> {
 protected:
  RoundedBoxTest() {
    engine.registerScene(0, "test", [](Scene&) {});
    engine.loadSceneNow(0);
    Scene& scene = *engine.scene();
    scene.createObject("Main Camera").addComponent<Camera>().backgroundColor = Color::rgb(0x204060);
    GameObject& canvas = ui::makeCanvas(scene);
    GameObject& o = scene.createObject("Box", &canvas);
    box = &o.addComponent<ui::Image>();
    box->size = {200, 100};  // pixels 540..740 x 310..410 at 1280x720
    box->cornerRadius = 20;
    box->color = Color::rgb(0xFFFFFF, 0.5f);
  }
  Image capture() {
    OffscreenRenderer off(1280, 720, {}, GetParam());
    return off.capture(*engine.scene());
  }

  Engine engine;
  ui::Image* box = nullptr;
};

TEST_P(RoundedBoxTest, TranslucentBoxIsEvenInsideWithNoSeams) {
  Image image = capture();
  const Rgba8 centre = image.pixel(640, 360);
  EXPECT_NEAR(centre.r, (0x20 + 255) / 2, 3) << str(centre);
  auto same = [&](int x, int y) {
    Rgba8 p = image.pixel(x, y);
    return std::abs(p.r - centre.r) <= 1 && std::abs(p.g - centre.g) <= 1 && std::abs(p.b - centre.b) <= 1;
  };
  // Across the rows where corner strips would meet, and along the straight middle.
  for (int y = 312; y <= 407; ++y) EXPECT_TRUE(same(640, y)) << "row " << y << ": " << str(image.pixel(640, y));
  for (int x = 542; x <= 737; ++x) EXPECT_TRUE(same(x, 360)) << "column " << x << ": " << str(image.pixel(x, 360));
}

TEST_P(RoundedBoxTest, CornersAreCutAlongTheArc) {
  Image image = capture();
  const Rgba8 background{0x20, 0x40, 0x60, 255};
  // The box's own corner pixel lies outside the arc; a point well inside the arc is filled.
  EXPECT_EQ(image.pixel(541, 311).r, background.r) << str(image.pixel(541, 311));
  EXPECT_EQ(image.pixel(738, 408).r, background.r) << str(image.pixel(738, 408));
  EXPECT_GT(image.pixel(550, 320).r, background.r + 100) << str(image.pixel(550, 320));
  // Half way round the arc the edge is soft: neither background nor full colour.
  Rgba8 edge = image.pixel(543, 318);
  EXPECT_GT(edge.r, background.r);
  EXPECT_LT(edge.r, image.pixel(640, 360).r);
}

TEST_P(RoundedBoxTest, BlendingKeepsTheScreenOpaque) {
  if (GetParam() != OffscreenKind::Software) GTEST_SKIP() << "SDL's own blending decides its alpha";
  Image image = capture();
  for (int x : {545, 560, 640, 739})
    for (int y : {312, 330, 360}) EXPECT_EQ(image.pixel(x, y).a, 255) << x << "," << y;
}

TEST_P(RoundedBoxTest, FillAmountShortensTheBoxFromTheRight) {
  box->fillAmount = 0.5f;
  Image image = capture();
  EXPECT_GT(image.pixel(600, 360).r, 0x20 + 100);
  EXPECT_EQ(image.pixel(700, 360).r, 0x20) << str(image.pixel(700, 360));
}

INSTANTIATE_TEST_SUITE_P(Backends, RoundedBoxTest, ::testing::Values(OffscreenKind::Software, OffscreenKind::SdlSoftware),
                         [](const auto& info) { return info.param == OffscreenKind::Software ? "Ours" : "SdlSoftware"; });

}  // namespace
}  // namespace mopo

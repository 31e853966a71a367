/*
 * Checks the fade material's defaults and parameters, and what it draws, through a target that
 * records fills. RenderTarget::blit turns the material into a fillScreen call or none, so the
 * tests judge it by the recorded colours.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTarget.h"

namespace mopo {
namespace {

// Records what a pass asked for instead of drawing it.
class RecordingTarget final : public RenderTarget {
 public:
  int width() const override { return 100; }
  int height() const override { return 50; }
  void fillScreen(Color color) override { fills.push_back(color); }
  std::vector<Color> fills;
};

TEST(MaterialTest, FadeShaderStartsOpaqueBlackAndKeepsItsParameters) {
  Material m = Material::find("Hidden/FadeCameraShader");
  EXPECT_TRUE(m.valid());
  EXPECT_FLOAT_EQ(m.getFloat("_opacity"), 1.f);
  EXPECT_EQ(m.getColor("_color"), (Color{0, 0, 0, 1}));
  m.setFloat("_opacity", 0.25f);
  m.setFloat("_opacity", 0.75f);
  EXPECT_FLOAT_EQ(m.getFloat("_opacity"), 0.75f);
  EXPECT_FALSE(m.hasFloat("_other"));
  EXPECT_FLOAT_EQ(m.getFloat("_other"), 0.f);
}

TEST(MaterialTest, FadeCoversWithTheFadeColourByOneMinusOpacity) {
  Material m = Material::find("Hidden/FadeCameraShader");
  m.setColor("_color", Color{1, 0.5f, 0, 1});
  struct Case {
    float opacity;
    float alpha;  // negative: nothing drawn
  };
  // Opacity is held to 0..1: 2 acts as 1 and draws nothing, -1 acts as 0 and covers fully, and
  // 0.25 gives an alpha of 1 - 0.25 = 0.75.
  for (Case c : {Case{1.f, -1}, Case{2.f, -1}, Case{0.f, 1.f}, Case{-1.f, 1.f}, Case{0.25f, 0.75f}}) {
    RecordingTarget target;
    m.setFloat("_opacity", c.opacity);
    target.blit(m);
    if (c.alpha < 0) {
      EXPECT_TRUE(target.fills.empty()) << c.opacity;
      continue;
    }
    ASSERT_EQ(target.fills.size(), 1u) << c.opacity;
    EXPECT_FLOAT_EQ(target.fills[0].a, c.alpha);
    // The colour passes through unscaled; only alpha carries the opacity.
    EXPECT_FLOAT_EQ(target.fills[0].g, 0.5f);
  }
}

TEST(MaterialTest, UnknownShaderWarnsAndDoesNothing) {
  int before = log::warningCount();
  Material m = Material::find("Custom/NoSuchShader");
  EXPECT_EQ(log::warningCount(), before + 1);
  EXPECT_FALSE(m.valid());
  EXPECT_EQ(m.shaderName(), "Custom/NoSuchShader");
  // An opacity of 0 would cover the screen with the fade shader, so an empty record shows that the
  // unknown shader draws nothing.
  m.setFloat("_opacity", 0.f);
  RecordingTarget target;
  target.blit(m);
  EXPECT_TRUE(target.fills.empty());
}

}  // namespace
}  // namespace mopo

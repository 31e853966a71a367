// The software path end to end: scenes drawn off-screen and checked at chosen pixels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/ArtPictures.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/PictureSource.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/SoftwareBackend.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/vector/PictureLibrary.h"

namespace mopo {
namespace {

// Plain pictures with known colours: solid squares and one 2:1 picture with a green left half and a
// yellow right half, so crops and flips show which part ended up where.
class PlainPictures final : public PictureSource {
 public:
  // The index into kNames becomes the id, so "halves" is PictureId 2. An unknown name gives a
  // default PictureId, which designSize() reports as size zero.
  PictureId find(std::string_view name) const override {
    for (std::size_t i = 0; i < kNames.size(); ++i)
      if (kNames[i] == name) return PictureId{static_cast<int>(i)};
    return {};
  }
  // The std::string on the right makes this compare text; two const char pointers would compare
  // addresses. Only "halves" is wide, and a sprite of it measures 2 m x 1 m, so 100 design units
  // make a metre.
  Vec2 designSize(PictureId id) const override {
    if (!id.valid()) return {};
    return kNames[static_cast<std::size_t>(id.index)] == std::string("halves") ? Vec2{200, 100} : Vec2{100, 100};
  }
  // pixelSize is the length of the longer side and the other follows from the design ratio:
  // "halves" at 144 gives 144 x 72, with its colours meeting at x = 72. Each call is counted,
  // which lets the cache tests tell a reused raster from a new one.
  Image rasterise(PictureId id, int pixelSize) override {
    ++rasterised[id.index];
    Vec2 d = designSize(id);
    int w = d.x >= d.y ? pixelSize : static_cast<int>(pixelSize * d.x / d.y);
    int h = d.y >= d.x ? pixelSize : static_cast<int>(pixelSize * d.y / d.x);
    Image image(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.setPixel(x, y, colourAt(id, x < w / 2));
    return image;
  }
  // Calls to rasterise() by picture index. Reading a missing index with [] adds it as 0, so a
  // picture that was never made compares as zero.
  std::map<int, int> rasterised;

 private:
  // The cases follow the order of kNames, so the two must change together. The default case is the
  // two-coloured picture and the one place where leftHalf matters.
  static Rgba8 colourAt(PictureId id, bool leftHalf) {
    switch (id.index) {
      case 0: return {255, 0, 0, 255};
      case 1: return {0, 0, 255, 255};
      default: return leftHalf ? Rgba8{0, 255, 0, 255} : Rgba8{255, 255, 0, 255};
    }
  }
  // The position is the id that tests use directly: rasterised[0] is red and rasterised[1] is
  // blue. Add new names at the end, with a case in colourAt().
  static constexpr std::array<const char*, 3> kNames{"red", "blue", "halves"};
};

constexpr Rgba8 kRed{255, 0, 0, 255};
constexpr Rgba8 kBlue{0, 0, 255, 255};
constexpr Rgba8 kGreen{0, 255, 0, 255};
constexpr Rgba8 kYellow{255, 255, 0, 255};
const Color kBackground = Color::rgb(0x336699);
// The same colour as kBackground, in bytes as it is read back from an image; change both or
// neither.
constexpr Rgba8 kBackgroundPixel{0x33, 0x66, 0x99, 255};

// Compares each channel on its own and ignores alpha, so a translucent pixel with the right colour
// also passes. The default tolerance absorbs rounding in blending and at edges.
bool near(Rgba8 a, Rgba8 b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string str(Rgba8 p) {
  return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," + std::to_string(p.a) + ")";
}

// A macro rather than a function, so a failure is reported at the caller's line and the caller can
// stream more text after it. A braced colour needs parentheses around it, as the preprocessor
// would split it at its commas. The pixel is read a second time for the message when the check
// fails.
#define EXPECT_PIXEL(image, x, y, colour) \
  EXPECT_TRUE(near((image).pixel(x, y), colour)) << "at (" << (x) << "," << (y) << "): " << str((image).pixel(x, y))

// Draws a picture on the canvas in the Ui pass, as UI widgets will.
class CanvasPicture : public Component, public Drawable {
  MOPO_COMPONENT(CanvasPicture)
 public:
  std::string name;
  Vec2 size{200, 100};
  // The share of the width that is shown, counted from the left: 0.5 of a 200 unit picture leaves
  // 100 units.
  float fill = 1;
  bool flipX = false;
  Drawable* asDrawable() override { return this; }
  DrawPass drawPass() const override { return DrawPass::Ui; }
  // The id is looked up on the first draw and then kept, so a later change of name has no effect
  // once a picture was found. A name that was not found is looked up again on the next draw.
  void draw(DrawContext& context) override {
    if (!id.valid()) id = context.picture(name);
    context.drawPicture(id, gameObject().localToWorld(), size, Color{}, fill, flipX);
  }
  PictureId id;
};
// The function-local static is built on the first call and shared by every later one, so the
// returned reference stays valid until the program ends.
const TypeInfo& CanvasPicture::staticType() {
  static const TypeInfo info = TypeBuilder<CanvasPicture>("CanvasPicture").build();
  return info;
}

// Runs any drawing code in a chosen pass.
class DrawWith : public Component, public Drawable {
  MOPO_COMPONENT(DrawWith)
 public:
  // The function runs again for each frame drawn, so anything it captures by reference must
  // outlive the last capture, and a change to it shows in the next frame.
  DrawWith(DrawPass pass, std::function<void(DrawContext&)> fn) : pass_(pass), fn_(std::move(fn)) {}
  Drawable* asDrawable() override { return this; }
  DrawPass drawPass() const override { return pass_; }
  void draw(DrawContext& context) override { fn_(context); }

 private:
  DrawPass pass_;
  std::function<void(DrawContext&)> fn_;
};
const TypeInfo& DrawWith::staticType() {
  static const TypeInfo info = TypeBuilder<DrawWith>("DrawWith").build();
  return info;
}

// A placement without rotation or scaling. In the Ui pass the units are canvas units from the
// middle of the canvas with y upwards, so at(0, 0) is the centre.
Affine at(float x, float y) { return Affine::trs({x, y, 0}, {}, {1, 1, 1}); }

// Fades the frame towards black in its render pass.
class Fader : public Component {
  MOPO_COMPONENT(Fader)
 public:
  // Public so that tests can change "_opacity" and "_color" between captures; onRenderPass() blits
  // with whatever values the material holds at that moment.
  Material material = Material::find("Hidden/FadeCameraShader");
  bool wantsRenderPass() const override { return true; }
  void onRenderPass(RenderTarget& target) override { target.blit(material); }
};
const TypeInfo& Fader::staticType() {
  static const TypeInfo info = TypeBuilder<Fader>("Fader").build();
  return info;
}

class RenderScene : public ::testing::Test {
 protected:
  // Scene 0 has to be registered before it can be loaded, and scene() is used only after that. The
  // picture source is provided before any sprite exists, so it is there when a sprite starts.
  RenderScene() {
    engine.registerScene(0, "test", [](Scene&) {});
    engine.loadSceneNow(0);
    engine.services().provide<PictureSource>(&pictures);
    GameObject& cam = scene().createObject("Main Camera");
    camera = &cam.addComponent<Camera>();
    camera->backgroundColor = kBackground;
    // The size is half the height of the view: 720 pixels over 2 x 5 m gives 72 pixels a metre,
    // and a 360 pixel high image gives 36. The expected pixels below follow from this.
    camera->orthographicSize = 5;  // 72 pixels a metre at 1280x720
  }
  Scene& scene() { return *engine.scene(); }
  // Adds an object named after its picture. The returned component belongs to the scene, so tests
  // may go on changing it between captures.
  SpriteRenderer& sprite(const char* picture, Vec3 position, int order = 0) {
    GameObject& o = scene().createObject(picture);
    o.setPosition(position);
    auto& s = o.addComponent<SpriteRenderer>(picture);
    s.order = order;
    return s;
  }
  // Each call builds a new renderer, so nothing cached carries over from an earlier capture. Tests
  // that count work across frames keep one OffscreenRenderer of their own instead.
  Image capture(int w = 1280, int h = 720) {
    OffscreenRenderer off(w, h, RendererConfig{&pictures}, kind());
    return off.capture(scene());
  }
  // Plain TEST_F cases draw with this one; RendererTest overrides it with its parameter, so
  // capture() serves both.
  virtual OffscreenKind kind() const { return OffscreenKind::Software; }
  // How many pixels of a row have this colour.
  static int countInRow(const Image& image, int y, Rgba8 colour) {
    // Matches with a tolerance of 8, wider than near()'s default, so slightly blended edge pixels
    // still count. The matches need not be next to each other.
    int n = 0;
    for (int x = 0; x < image.width(); ++x) n += near(image.pixel(x, y), colour, 8);
    return n;
  }

  // Declared before engine, which holds a pointer to it: members are destroyed in reverse order,
  // so the pictures outlive the engine.
  PlainPictures pictures;
  Engine engine;
  Camera* camera = nullptr;
};

// Every case runs on both back-ends: they must agree on where things land.
class RendererTest : public RenderScene, public ::testing::WithParamInterface<OffscreenKind> {
 protected:
  OffscreenKind kind() const override { return GetParam(); }
};

TEST_P(RendererTest, SpriteLandsWhereTheCameraPutsIt) {
  camera->gameObject().setPosition({1, 0, -10});
  sprite("red", {3, 1, 0});  // 2 m right and 1 m up of the eye: centre pixel (784, 288), 72 pixels wide
  Image image = capture();
  ASSERT_EQ(image.width(), 1280);
  EXPECT_PIXEL(image, 784, 288, kRed);
  // The sprite reaches 36 pixels from its centre. 33 is just inside and 40 just outside, which
  // leaves a few pixels for edge rounding but would show a wrong scale.
  EXPECT_PIXEL(image, 784 - 33, 288 + 33, kRed);
  EXPECT_PIXEL(image, 784 + 40, 288, kBackgroundPixel);
  EXPECT_PIXEL(image, 784, 288 - 40, kBackgroundPixel);
  EXPECT_PIXEL(image, 10, 10, kBackgroundPixel);
}

TEST_P(RendererTest, SpriteKeepsItsWorldSizeAtAnyWindowSize) {
  sprite("red", {0, 0, 0});
  Image image = capture(640, 360);  // 36 pixels a metre
  // Half of the 36 pixel width is 18, so 16 is inside and 20 outside.
  EXPECT_PIXEL(image, 320 + 16, 180, kRed);
  EXPECT_PIXEL(image, 320 + 20, 180, kBackgroundPixel);
  EXPECT_EQ(countInRow(image, 180, kRed), 36);
}

TEST_P(RendererTest, SortingOrderThenCreationOrderDecidesWhatIsOnTop) {
  struct Case {
    int redOrder, blueOrder;
    Rgba8 top;
  };
  // Red is created first, so it loses ties.
  for (Case c : {Case{1, 0, kRed}, Case{0, 1, kBlue}, Case{0, 0, kBlue}, Case{-5, -6, kRed}}) {
    // A new engine for each case keeps the creation order the same and leaves no sprites from the
    // case before.
    Engine e;
    e.registerScene(0, "s", [](Scene&) {});
    e.loadSceneNow(0);
    e.scene()->createObject("Main Camera").addComponent<Camera>();
    e.scene()->createObject("r").addComponent<SpriteRenderer>("red").order = c.redOrder;
    e.scene()->createObject("b").addComponent<SpriteRenderer>("blue").order = c.blueOrder;
    OffscreenRenderer off(1280, 720, RendererConfig{&pictures}, GetParam());
    Image image = off.capture(*e.scene());
    // Both sprites cover the centre, so this one pixel names the winner. Case{-5, -6} shows that
    // negative orders compare by value: -5 lies above -6.
    EXPECT_PIXEL(image, 640, 360, c.top) << " red " << c.redOrder << " blue " << c.blueOrder;
  }
}

TEST_P(RendererTest, RotationAboutYSquashesTheWidth) {
  SpriteRenderer& s = sprite("red", {0, 0, 0});
  s.gameObject().setLocalScale({2, 2, 1});  // 144 x 144 pixels
  EXPECT_EQ(countInRow(capture(), 360, kRed), 144);
  // Turned 60 degrees about the vertical axis, the width shrinks by cos 60 = 0.5, from 144 to 72
  // pixels.
  s.gameObject().setLocalEulerAngles({0, 60, 0});
  Image image = capture();
  EXPECT_NEAR(countInRow(image, 360, kRed), 72, 2);
  EXPECT_PIXEL(image, 640, 360 - 70, kRed);  // the height stays
}

TEST_P(RendererTest, RotationAboutZTurnsTheSprite) {
  SpriteRenderer& s = sprite("red", {0, 0, 0});
  s.gameObject().setLocalScale({4, 0.5f, 1});  // a 288 x 36 pixel bar
  s.gameObject().setRotationZ(90);             // now standing up
  Image image = capture();
  // The bar now reaches 144 pixels up and down but 18 to either side, so a point 130 above the
  // centre is red and one 130 to the right is not. An unturned bar would give the opposite.
  EXPECT_PIXEL(image, 640, 360 - 130, kRed);
  EXPECT_PIXEL(image, 640 + 130, 360, kBackgroundPixel);
  EXPECT_NEAR(countInRow(image, 300, kRed), 36, 2);
}

TEST_P(RendererTest, FlipMirrorsThePicture) {
  SpriteRenderer& s = sprite("halves", {0, 0, 0});  // 2 m x 1 m: 144 x 72 pixels
  Image plain = capture();
  // Each colour is 72 pixels wide, so 36 from the centre is the middle of its half, far from the
  // border between them.
  EXPECT_PIXEL(plain, 640 - 36, 360, kGreen);
  EXPECT_PIXEL(plain, 640 + 36, 360, kYellow);
  s.flipX = true;
  Image flipped = capture();
  EXPECT_PIXEL(flipped, 640 - 36, 360, kYellow);
  EXPECT_PIXEL(flipped, 640 + 36, 360, kGreen);
}

TEST_P(RendererTest, FillShowsOnlyTheLeftPart) {
  GameObject& o = scene().createObject("bar");
  auto& bar = o.addComponent<CanvasPicture>();
  bar.name = "halves";  // 200 x 100 canvas units at the canvas centre, which is 1:1 at 1280x720
  // Half of 200 units leaves pixels 540..640. A picture squeezed into that space would show yellow
  // from 590 on, which the count of yellow pixels below rules out.
  bar.fill = 0.5f;
  Image image = capture();
  EXPECT_PIXEL(image, 640 - 50, 360, kGreen);
  EXPECT_PIXEL(image, 640 - 95, 360 + 45, kGreen);
  EXPECT_PIXEL(image, 640 + 5, 360, kBackgroundPixel);
  EXPECT_PIXEL(image, 640 + 50, 360, kBackgroundPixel);
  EXPECT_EQ(countInRow(image, 360, kYellow), 0) << "the picture was squeezed, not cropped";
  EXPECT_NEAR(countInRow(image, 360, kGreen), 100, 2);
}

TEST_P(RendererTest, ClipsLimitDrawingAndNest) {
  scene().createObject("scroll").addComponent<DrawWith>(DrawPass::Ui, [](DrawContext& c) {
    PictureId red = c.picture("red");
    c.pushClip({-200, -100, 300, 200});  // canvas x -200..100, y -100..100
    c.drawPicture(red, at(0, 0), {1000, 1000}, Color{});
    c.pushClip({0, 0, 500, 500});  // the inner clip meets the outer one: x 0..100, y 0..100
    c.fillRect(at(0, 0), {1000, 1000}, Color{0, 0, 1, 1});
    c.pushClip({400, 400, 10, 10});  // outside the outer clip: nothing at all
    c.fillRect(at(0, 0), {1000, 1000}, Color{0, 1, 0, 1});
    // One pop for each push; each pop brings back the clip that was in force before its push.
    c.popClip();
    c.popClip();
    c.popClip();
  });
  Image image = capture();  // canvas (x, y) is pixel (640 + x, 360 - y)
  EXPECT_PIXEL(image, 640 - 150, 360, kRed);
  EXPECT_PIXEL(image, 640 - 210, 360, kBackgroundPixel);
  // Pixel y runs down and canvas y up. This is canvas (50, -50), inside the outer clip but below
  // the inner one, so red stays; the next check is canvas (50, 50), inside both, where blue covers
  // it.
  EXPECT_PIXEL(image, 640 + 50, 360 + 50, kRed);
  EXPECT_PIXEL(image, 640 + 50, 360 - 50, kBlue);
  EXPECT_PIXEL(image, 640 + 110, 360 - 50, kBackgroundPixel);
  EXPECT_PIXEL(image, 640 + 50, 360 - 110, kBackgroundPixel);
  EXPECT_EQ(countInRow(image, 360 - 50, kGreen), 0);
}

TEST_P(RendererTest, TextSitsInItsBoxByAlignment) {
  struct Case {
    HAlign align;
    VAlign valign;
  };
  for (Case k : {Case{HAlign::Left, VAlign::Top}, Case{HAlign::Right, VAlign::Bottom}}) {
    Engine e;
    e.registerScene(0, "s", [](Scene&) {});
    e.loadSceneNow(0);
    e.scene()->createObject("Main Camera").addComponent<Camera>().backgroundColor = Color{0, 0, 0, 1};
    e.scene()->createObject("label").addComponent<DrawWith>(DrawPass::Ui, [k](DrawContext& c) {
      TextStyle style;
      style.size = 40;
      style.align = k.align;
      style.valign = k.valign;
      c.drawText("Ready", at(0, 0), {600, 300}, style);  // the box spans pixels 340..940 x 210..510
    });
    OffscreenRenderer off(1280, 720, RendererConfig{&pictures}, GetParam());
    Image image = off.capture(*e.scene());
    // The bounds start inside out, so the first lit pixel sets all four. If nothing was lit maxX
    // is still -1, and the ASSERT_GE stops the test before meaningless bounds are compared.
    int minX = 1280, maxX = -1, minY = 720, maxY = -1;
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x)
        if (image.pixel(x, y).r > 128) minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    ASSERT_GE(maxX, 0);
    if (k.align == HAlign::Left) {
      EXPECT_NEAR(minX, 340, 6);
      EXPECT_NEAR(minY, 210, 14);  // the line's top has some room above the capitals
    } else {
      EXPECT_NEAR(maxX, 940, 6);
      EXPECT_NEAR(maxY, 510, 14);
    }
  }
}

// Labels wholly off the screen (a hidden panel's) are not rendered at all; one that starts off the
// screen but reaches into it still shows.
TEST_P(RendererTest, TheFirstFrameRendersOnlyTextThatCanReachTheScreenHiddenTextFollowsOneAFrame) {
  Engine e;
  e.registerScene(0, "s", [](Scene&) {});
  e.loadSceneNow(0);
  e.scene()->createObject("Main Camera").addComponent<Camera>().backgroundColor = Color{0, 0, 0, 1};
  e.scene()->createObject("labels").addComponent<DrawWith>(DrawPass::Ui, [](DrawContext& c) {
    TextStyle style;
    style.size = 40;
    // The number makes five different strings, and so five separate texts to render, all far
    // outside the canvas.
    for (int i = 0; i < 5; ++i) c.drawText("Hidden " + std::to_string(i), at(9990, 9990), {300, 60}, style);
    style.align = HAlign::Left;
    // Anchored left of the screen's left edge (pixel 0 is at -640), the text runs onto it.
    c.drawText("A label long enough to reach in", at(-900, 0), {10, 60}, style);
  });
  OffscreenRenderer off(1280, 720, RendererConfig{&pictures}, GetParam());
  Image image = off.capture(*e.scene());
  // One render for the label that reaches the screen; the five hidden ones have to wait.
  EXPECT_EQ(off.renderer().textCache().renders(), 1);
  int lit = 0;
  // The box is 10 units wide around -900, so its left edge is at pixel 640 - 905 = -265. Lit
  // pixels in this band at the left edge prove that the text was judged by its own extent and not
  // by its box.
  for (int y = 300; y < 420; ++y)
    for (int x = 0; x < 200; ++x) lit += image.pixel(x, y).r > 128;
  EXPECT_GT(lit, 50);
  // The hidden panel's labels, ready before it shows: one a frame, each once.
  off.capture(*e.scene());
  EXPECT_EQ(off.renderer().textCache().renders(), 2);
  for (int i = 0; i < 10; ++i) off.capture(*e.scene());
  // One visible label plus five hidden ones. The second capture made one of them and four of these
  // ten made the rest; the other six rendered nothing new.
  EXPECT_EQ(off.renderer().textCache().renders(), 6);

  // A small cache renders ahead only while it is under half full, rather than pushing out and
  // rendering again every frame.
  RendererConfig small{&pictures};
  // The visible label and one made ahead fill 2 of 4 places, which is no longer under half, so the
  // count stays at 2 over all 20 frames.
  small.textCacheSize = 4;
  OffscreenRenderer tight(1280, 720, small, GetParam());
  for (int i = 0; i < 20; ++i) tight.capture(*e.scene());
  EXPECT_EQ(tight.renderer().textCache().renders(), 2);
}

TEST_P(RendererTest, UiCanvasIsScaledByTheShorterSide) {
  GameObject& o = scene().createObject("panel");
  o.setLocalPosition({300, 0, 0});
  o.addComponent<CanvasPicture>().name = "red";
  o.getComponent<CanvasPicture>()->size = {100, 100};
  struct Case {
    int width, height;
    float scale;  // pixels per canvas unit: the shorter side is 720 units
  };
  for (Case c : {Case{720, 1280, 1.f}, Case{2340, 1080, 1.5f}}) {
    Image image = capture(c.width, c.height);
    // At 2340 x 1080 the scale is 1080 / 720 = 1.5, so the centre lies at 1170 + 450 = 1620. The
    // picture then reaches 75 pixels from it, with the two probes at 67 and 82.
    const int x = static_cast<int>(c.width / 2 + 300 * c.scale), y = c.height / 2;
    const int inside = static_cast<int>(45 * c.scale), outside = static_cast<int>(55 * c.scale);
    EXPECT_PIXEL(image, x, y, kRed) << c.width << "x" << c.height;
    EXPECT_PIXEL(image, x + inside, y - inside, kRed) << c.width << "x" << c.height;
    EXPECT_PIXEL(image, x + outside, y, kBackgroundPixel) << c.width << "x" << c.height;
  }
}

TEST_P(RendererTest, FadePassBlendsTowardsTheFadeColour) {
  struct Case {
    float opacity;
    Rgba8 expected;
  };
  Fader& fader = camera->gameObject().addComponent<Fader>();
  for (Case c : {Case{1.f, kBackgroundPixel}, Case{0.f, {0, 0, 0, 255}}, Case{0.5f, {0x33 / 2, 0x66 / 2, 0x99 / 2, 255}}}) {
    // Opacity is the share of the frame that remains: 1 leaves it as it was, 0 gives the fade
    // colour alone, and 0.5 halves each background channel, as 0x33 to 25. The colour is black
    // until "_color" is set further down.
    fader.material.setFloat("_opacity", c.opacity);
    Image image = capture();
    EXPECT_PIXEL(image, 100, 100, c.expected) << " opacity " << c.opacity;
  }
  fader.material.setColor("_color", Color{1, 1, 1, 1});
  fader.material.setFloat("_opacity", 0.f);
  EXPECT_PIXEL(capture(), 100, 100, (Rgba8{255, 255, 255, 255}));
}

TEST_P(RendererTest, FadePassCoversTheWorldButNotTheUi) {
  sprite("red", {0, 0, 0});
  GameObject& o = scene().createObject("button");
  o.setLocalPosition({-400, 0, 0});
  auto& button = o.addComponent<CanvasPicture>();
  button.name = "blue";
  button.size = {100, 100};
  camera->gameObject().addComponent<Fader>().material.setFloat("_opacity", 0.f);
  Image image = capture();
  // The red sprite lies here, so black proves that the fade came after the world. The blue button
  // at 640 - 400 = 240 keeps its full colour, so the Ui came after the fade.
  EXPECT_PIXEL(image, 640, 360, (Rgba8{0, 0, 0, 255}));
  EXPECT_PIXEL(image, 240, 360, kBlue);
}

TEST_P(RendererTest, PicturesAreRasterisedOncePerSizeNotPerFrame) {
  sprite("red", {0, 0, 0});
  sprite("red", {2, 0, 0});
  sprite("blue", {-2, 0, 0});
  // One renderer for the whole test, because the counts are about what it keeps between frames.
  OffscreenRenderer off(1280, 720, RendererConfig{&pictures}, GetParam());
  for (int i = 0; i < 5; ++i) off.capture(scene());
  // Two red sprites of one size share a single raster, and five frames add none.
  EXPECT_EQ(pictures.rasterised[0], 1);
  EXPECT_EQ(pictures.rasterised[1], 1);
  // Growing smoothly to twice the size takes a handful of rasters, and shrinking back reuses them.
  GameObject& grower = *scene().roots().back();
  for (int i = 0; i <= 50; ++i) {
    grower.setLocalScale({1 + i / 50.f, 1 + i / 50.f, 1});
    off.capture(scene());
  }
  // Includes the raster made at the first size. The blue sprite, created last and so the last
  // root, grows from 72 to 144 pixels in 51 steps; one raster per step would exceed the upper
  // limit many times over.
  int grown = pictures.rasterised[1];
  EXPECT_GE(grown, 3);
  EXPECT_LE(grown, 5);
  // Goes through the same sizes backwards, so each one already has a raster that suits it.
  for (int i = 50; i >= 0; --i) {
    grower.setLocalScale({1 + i / 50.f, 1 + i / 50.f, 1});
    off.capture(scene());
  }
  EXPECT_EQ(pictures.rasterised[1], grown);
  EXPECT_EQ(pictures.rasterised[0], 1);
}

TEST_P(RendererTest, DisabledAndInactiveSpritesAreNotDrawn) {
  // Two ways to hide a sprite: this one switches off the component, the next one its whole object.
  // Both must leave the background untouched.
  sprite("red", {0, 0, 0}).enabled = false;
  sprite("blue", {2, 0, 0}).gameObject().setActive(false);
  Image image = capture();
  EXPECT_PIXEL(image, 640, 360, kBackgroundPixel);
  EXPECT_PIXEL(image, 640 + 144, 360, kBackgroundPixel);
}

TEST_P(RendererTest, UnknownPictureIsOneWarningAndNothingDrawn) {
  // The counter is shared by the whole process, so the test compares the difference with what
  // earlier tests left behind.
  int before = log::warningCount();
  sprite("no such picture", {0, 0, 0});
  engine.frame(0.02f);  // start() resolves through the services
  Image image = capture();
  capture();
  // One warning for the starting frame and two captures together, although each capture has a
  // renderer of its own.
  EXPECT_EQ(log::warningCount() - before, 1);
  EXPECT_PIXEL(image, 640, 360, kBackgroundPixel);
}

TEST_P(RendererTest, SpriteSizeComesFromTheDesignSizeUnlessGiven) {
  SpriteRenderer& s = sprite("halves", {0, 0, 0});
  // The picture is resolved when the component starts, so a frame has to run before size() can
  // follow the design size.
  engine.frame(0.02f);
  EXPECT_EQ(s.size(), (Vec2{2, 1}));
  s.setSize({1, 3});
  EXPECT_EQ(s.size(), (Vec2{1, 3}));
  s.setPicture("red");
  // A zero size drops the one given above and returns to the design size, now that of "red": 100 x
  // 100 units, or 1 m x 1 m.
  s.setSize({});
  EXPECT_EQ(s.size(), (Vec2{1, 1}));
}

TEST_P(RendererTest, WorldTextDrawsLettersWhereTheObjectIs) {
  GameObject& o = scene().createObject("tag");
  o.setPosition({-3, 2, 0});  // pixel (424, 216)
  auto& text = o.addComponent<TextMesh>("Mopo");
  text.size = 1;
  text.color = Color{1, 1, 1, 1};
  Image image = capture();
  int lit = 0, minX = 1280, maxX = 0;
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x)
      if (near(image.pixel(x, y), {255, 255, 255, 255}, 40)) {
        ++lit;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
  // The wide tolerance also counts nearly white edge pixels. The minimum shows that letters were
  // drawn and not just a few specks, and that minX and maxX hold real values.
  EXPECT_GT(lit, 200);
  EXPECT_LT(minX, 424);  // centred on the object
  EXPECT_GT(maxX, 424);
  EXPECT_NEAR((minX + maxX) / 2, 424, 6);
}

TEST_P(RendererTest, MissingFontIsALoggedErrorAndTextDrawsNothing) {
  std::vector<std::string> errors;
  log::setSink([&](log::Level level, std::string_view line) {
    if (level == log::Level::Error) errors.emplace_back(line);
  });
  GameObject& o = scene().createObject("tag");
  o.addComponent<TextMesh>("hello").size = 1;
  RendererConfig config{&pictures};
  config.fonts = FontPaths{"/nonexistent/Regular.ttf", "/nonexistent/Bold.ttf"};
  OffscreenRenderer off(320, 180, config, GetParam());
  Image image = off.capture(scene());
  // The sink refers to the local errors vector, so it is removed before the first ASSERT: a failed
  // ASSERT returns at once and would leave the log writing to a destroyed vector.
  log::setSink(nullptr);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.front().find("/nonexistent/Regular.ttf"), std::string::npos) << errors.front();
  // ASSERT rather than EXPECT, so a wrong frame gives one message instead of up to 57600.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ASSERT_TRUE(near(image.pixel(x, y), kBackgroundPixel)) << x << "," << y;
  // Measuring must cope with the missing font too, and gives zero as no letters can be laid out.
  EXPECT_EQ(off.renderer().measureText("hello", TextStyle{}), (Vec2{0, 0}));
}

TEST_P(RendererTest, ArtLibraryPicturesDrawThroughTheSameRenderer) {
  vector::PictureLibrary library;
  ASSERT_TRUE(library.loadText(R"({"pictures": {"plate": {"size": [100, 50], "layers": [
      {"type": "roundbox", "center": [0, 0], "size": [100, 50], "radius": 0, "fill": "#00ff00"}]}}})",
                               "test.json"));
  ArtPictures art(library);
  // Takes the place of the plain pictures from the fixture. The renderer's config gets the same
  // source, so that the sprite and the renderer look up "plate" in one place.
  engine.services().provide<PictureSource>(&art);
  sprite("plate", {0, 0, 0});  // 1 m x 0.5 m: 72 x 36 pixels
  OffscreenRenderer off(1280, 720, RendererConfig{&art}, GetParam());
  Image image = off.capture(scene());
  EXPECT_PIXEL(image, 640, 360, kGreen);
  // The plate reaches 36 pixels sideways and 18 up and down. With radius 0 this point near its
  // corner is filled as well.
  EXPECT_PIXEL(image, 640 + 30, 360 + 14, kGreen);
  EXPECT_PIXEL(image, 640, 360 + 24, kBackgroundPixel);
  EXPECT_PIXEL(image, 640 + 40, 360, kBackgroundPixel);
}

TEST_F(RenderScene, PicturesNearTheScreenAreMadeAheadAndFarOnesNever) {
  vector::PictureLibrary library;
  ASSERT_TRUE(library.loadText(R"({"pictures": {
      "near": {"size": [100, 50], "layers": [{"type": "roundbox", "center": [0, 0], "size": [100, 50], "radius": 0, "fill": "#00ff00"}]},
      "far": {"size": [100, 50], "layers": [{"type": "roundbox", "center": [0, 0], "size": [100, 50], "radius": 0, "fill": "#ff0000"}]}}})",
                               "test.json"));
  ArtPictures art(library);
  engine.services().provide<PictureSource>(&art);
  // The screen is 17.8 m wide at 72 pixels a metre: 12 m right of its centre is 3 m past its edge,
  // within half a screen of it; 40 m is well beyond.
  sprite("near", {12, 0, 0});
  sprite("far", {40, 0, 0});
  OffscreenRenderer off(1280, 720, RendererConfig{&art});
  const PictureTextures& textures = off.renderer().pictureTextures();
  const PictureId nearId = art.find("near"), farId = art.find("far");
  // The background's work arrives within some frames (a bounded wait, not a timing check).
  for (int i = 0; i < 2000 && !textures.has(nearId, 72.f); ++i) {
    off.capture(scene());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(textures.has(nearId, 72.f));
  // Counts just the near picture; the far one was not even started on, as has() confirms next.
  EXPECT_EQ(textures.prefetched(), 1);
  EXPECT_FALSE(textures.has(farId, 72.f));
  EXPECT_EQ(off.renderer().lastFrame().pictures, 0) << "neither is on screen";
}

TEST_F(RenderScene, UiPicturesShownLaterAreMadeAheadAfterTheFirstFrame) {
  vector::PictureLibrary library;
  std::string json = R"({"pictures": {)";
  for (const char* name : {"panel", "next", "faded", "shown"})
    json += std::string(name == std::string("panel") ? "" : ",") + "\"" + name +
            R"(": {"size": [100, 50], "layers": [{"type": "roundbox", "center": [0, 0], "size": [100, 50], "radius": 0, "fill": "#00ff00"}]})";
  ASSERT_TRUE(library.loadText(json + "}}", "test.json"));
  ArtPictures art(library);
  engine.services().provide<PictureSource>(&art);
  const PictureId panel = art.find("panel"), next = art.find("next"), faded = art.find("faded"), shown = art.find("shown");
  // The drawing function sees this by reference, so setting it later changes what the next capture
  // draws.
  bool switched = false;
  // A panel waiting far off the canvas, a sign's next picture, a picture fading in from nothing.
  scene().createObject("ui").addComponent<DrawWith>(DrawPass::Ui, [&](DrawContext& c) {
    c.drawPicture(panel, at(9990, 9990), {100, 50}, Color{});
    if (switched) {
      c.drawPicture(next, at(0, 0), {100, 50}, Color{});
    } else {
      c.drawPicture(shown, at(0, 0), {100, 50}, Color{});
      // Announces the picture without drawing it, so that it can be made before the switch needs
      // it.
      c.expectPicture(next, at(0, 0), {100, 50});
    }
    c.drawPicture(faded, at(200, 0), {100, 50}, Color{1, 1, 1, 0});
  });
  OffscreenRenderer off(1280, 720, RendererConfig{&art});
  const PictureTextures& textures = off.renderer().pictureTextures();
  off.capture(scene());
  EXPECT_EQ(textures.rasterisations(), 1) << "the first frame makes only what it shows";
  // The background's work arrives within some frames (a bounded wait, not a timing check).
  auto allReady = [&] { return textures.has(panel, 100.f) && textures.has(next, 100.f) && textures.has(faded, 100.f); };
  for (int i = 0; i < 2000 && !allReady(); ++i) {
    off.capture(scene());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(allReady());
  EXPECT_EQ(textures.prefetched(), 3);
  // The frame that switches draws the next picture without making it.
  switched = true;
  Image image = off.capture(scene());
  // The one from the first frame plus three made ahead. A fifth would mean that the switching
  // frame had to make "next" itself.
  EXPECT_EQ(textures.rasterisations(), 4);
  EXPECT_PIXEL(image, 640, 360, kGreen);
}

TEST_F(RenderScene, SoftwareFramesDoNotDependOnTheThreadCount) {
  for (int i = 0; i < 40; ++i) {
    // Overlapping sprites with mixed pictures, orders and angles, every fifth of them half
    // transparent. Blending depends on drawing order, so threads that mixed up the order would
    // change the pixels.
    SpriteRenderer& s = sprite(i % 3 == 0 ? "halves" : i % 3 == 1 ? "red" : "blue", {i * 0.37f - 7, (i % 7) - 3.f, 0}, i % 4);
    s.gameObject().setRotationZ(static_cast<float>(i * 29));
    s.color = Color{1, 1, 1, i % 5 == 0 ? 0.5f : 1.f};
  }
  auto render = [&](int threads) {
    auto backend = std::make_unique<SoftwareBackend>(640, 360, threads);
    // Kept because the renderer takes over the backend. It is valid while the renderer lives, so
    // the snapshot is taken before the lambda returns.
    SoftwareBackend* raw = backend.get();
    Renderer renderer(std::move(backend), RendererConfig{&pictures});
    renderer.draw(scene());
    return raw->snapshot();
  };
  Image one = render(1), several = render(5);
  ASSERT_EQ(one.width(), several.width());
  // Compares every byte, without the tolerance of near(), as a different thread count must not
  // change even the rounding.
  EXPECT_EQ(0, std::memcmp(one.data(), several.data(), static_cast<std::size_t>(one.pitch() * one.height())));
}

// The software back-end with a count of the frames it was asked to finish.
class CountingBackend final : public RenderBackend {
 public:
  // One thread and a fixed size of 640 x 360, the size the test's pixel checks assume. Apart from
  // the count, each call is passed straight on to inner.
  CountingBackend() : inner(640, 360, 1) {}
  Screen size() const override { return inner.size(); }
  std::unique_ptr<Texture> createTexture(const Image& image) override { return inner.createTexture(image); }
  void clear(Color color) override { inner.clear(color); }
  void drawQuad(const Texture* t, const QuadCorners& c, const TexCoords& uv, Color color) override {
    inner.drawQuad(t, c, uv, color);
  }
  void fillScreen(Color color) override { inner.fillScreen(color); }
  void setClip(const PixelRect* rect) override { inner.setClip(rect); }
  // Counted here because a frame drawn in several attempts would show up as extra calls.
  void endFrame() override {
    ++frames;
    inner.endFrame();
  }
  SoftwareBackend inner;
  int frames = 0;
};

TEST_F(RenderScene, AFrameThatWaitsForNewPicturesIsFinishedOnce) {
  // 6 m at 36 pixels a metre is 216 pixels, so the raster is not ready when drawing starts.
  sprite("red", {0, 0, 0}).gameObject().setLocalScale({6, 6, 1});  // over 128 pixels: made with the frame
  auto backend = std::make_unique<CountingBackend>();
  CountingBackend* raw = backend.get();
  Renderer renderer(std::move(backend), RendererConfig{&pictures});
  renderer.draw(scene());
  EXPECT_EQ(raw->frames, 1);
  EXPECT_EQ(pictures.rasterised[0], 1);
  // The picture is already in this first frame: the renderer waited for it rather than finishing
  // without it.
  EXPECT_PIXEL(raw->inner.snapshot(), 320, 180, kRed);
  renderer.draw(scene());
  EXPECT_EQ(raw->frames, 2);
}

TEST_F(RenderScene, ScreenshotWritesAPng) {
  sprite("red", {0, 0, 0});
  // The process id keeps test processes that run side by side from overwriting each other's file.
  std::string file = ::testing::TempDir() + std::to_string(::getpid()) + "_mopo_render_shot.png";
  ASSERT_TRUE(renderScreenshot(engine, file, 640, 360));
  auto image = Image::loadPng(file);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 640);
  EXPECT_PIXEL(*image, 320, 180, kRed);
  EXPECT_PIXEL(*image, 10, 10, kBackgroundPixel);
  // A folder that does not exist gives false as the result, not a crash or an exception.
  EXPECT_FALSE(renderScreenshot(engine, "/nonexistent/dir/shot.png", 64, 36));
}

// Runs each TEST_P case once per back-end. The returned names become part of the test names, so
// they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Backends, RendererTest, ::testing::Values(OffscreenKind::Software, OffscreenKind::SdlSoftware),
                         [](const auto& info) { return info.param == OffscreenKind::Software ? "Ours" : "SdlSoftware"; });

}  // namespace
}  // namespace mopo

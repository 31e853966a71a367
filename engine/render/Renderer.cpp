#include "engine/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/Cores.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/ParallelFor.h"
#include "engine/render/PictureSource.h"
#include "engine/render/TextImage.h"

namespace mopo {
namespace {

// Rounded boxes kept before the cache starts over (an animated bar makes a new size every frame).
constexpr std::size_t kMaxRoundedBoxes = 256;

// A white box of w x h pixels with corners of radius r, its alpha the coverage of each pixel.
// Rounded-box radii are kept in quarter pixels, so nearby sizes share a texture.
int quarterPixels(float r) { return std::max(0, static_cast<int>(std::lround(r * 4.f))); }

Image roundedBoxImage(int w, int h, float r) {
  Image image(w, h);
  // Only the four corner squares can be partly covered; everything else is opaque white.
  std::fill(image.data(), image.data() + static_cast<std::size_t>(image.pitch()) * static_cast<std::size_t>(h), 255);
  const float hx = static_cast<float>(w) * 0.5f, hy = static_cast<float>(h) * 0.5f;
  const int cw = std::min(w, static_cast<int>(std::ceil(r)) + 1), ch = std::min(h, static_cast<int>(std::ceil(r)) + 1);
  for (int y = 0; y < h; ++y) {
    if (y == ch && h - ch > ch) y = h - ch;
    for (int x = 0; x < w; ++x) {
      if (x == cw && w - cw > cw) x = w - cw;
      // Signed distance from the pixel centre to the rounded outline, negative inside.
      float qx = std::fabs(static_cast<float>(x) + 0.5f - hx) - (hx - r);
      float qy = std::fabs(static_cast<float>(y) + 0.5f - hy) - (hy - r);
      float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f));
      float d = outside + std::min(std::max(qx, qy), 0.f) - r;
      float coverage = std::clamp(0.5f - d, 0.f, 1.f);
      image.setPixel(x, y, {255, 255, 255, static_cast<std::uint8_t>(std::lround(coverage * 255.f))});
    }
  }
  return image;
}

// New pictures up to this size (the longer side, in pixels) are rasterised where they are drawn.
constexpr int kMadeOnTheSpot = 128;

// The size text is measured at; measuring is then independent of the window size.
constexpr int kMeasurePixels = 64;
constexpr int kMaxTextPixels = 512;

Vec2 xy(Vec3 v) { return {v.x, v.y}; }

// Font sizes in pixels, coarser as they grow, so a pulsing label renders a few sizes, not hundreds.
int textBucket(float pixels) {
  int step = pixels <= 24.f ? 1 : pixels <= 48.f ? 2 : pixels <= 96.f ? 4 : 8;
  int b = static_cast<int>(std::lround(pixels / static_cast<float>(step))) * step;
  return std::clamp(b, 1, kMaxTextPixels);
}

Affine scaleTranslate(float sx, float sy, float tx, float ty) {
  Affine a;
  a.m[0][0] = sx;
  a.m[1][1] = sy;
  a.t = {tx, ty, 0};
  return a;
}

}  // namespace

Affine worldToPixels(Vec2 eye, float orthographicSize, Screen screen) {
  WorldMapping m = WorldMapping::of(eye, orthographicSize, screen);
  return scaleTranslate(m.pixelsPerUnit, -m.pixelsPerUnit, m.centre.x - eye.x * m.pixelsPerUnit,
                        m.centre.y + eye.y * m.pixelsPerUnit);
}

Affine canvasToPixels(const CanvasMapping& canvas) {
  return scaleTranslate(canvas.scale, -canvas.scale, canvas.centre.x, canvas.centre.y);
}

class Renderer::ScreenTarget final : public RenderTarget {
 public:
  ScreenTarget(RenderBackend& backend, const Screen& screen) : backend_(backend), screen_(screen) {}
  int width() const override { return screen_.width; }
  int height() const override { return screen_.height; }
  void fillScreen(Color color) override {
    if (color.a > 0.f) backend_.fillScreen(color);
  }

 private:
  RenderBackend& backend_;
  const Screen& screen_;
};

Renderer::Renderer(std::unique_ptr<RenderBackend> backend, RendererConfig config)
    : backend_(std::move(backend)),
      source_(config.pictures),
      fonts_(config.fonts),
      pictures_(*backend_, config.pictures),
      texts_(*backend_, fonts_, config.textCacheSize),
      target_(std::make_unique<ScreenTarget>(*backend_, screen_)),
      screen_(backend_->size()) {
  pictures_.setRasterGate(&rasterGate_);
}

Renderer::~Renderer() = default;

void Renderer::install(Engine& engine) {
  engine.setDrawer(this);
  engine.services().provide<Screen>(&screen_);
}

void Renderer::uninstall(Engine& engine) {
  if (engine.drawer() == this) engine.setDrawer(nullptr);
  if (engine.services().get<Screen>() == &screen_) engine.services().provide<Screen>(nullptr);
}

void Renderer::draw(Scene& scene) {
  // Pictures seen for the first time are noted rather than drawn; they are then rasterised side by
  // side and the frame is drawn again with them, so a new scene does not rasterise one after another.
  // The back-end finishes the frame once, so a deferring one never carries out the first try.
  using Clock = std::chrono::steady_clock;
  auto lap = [last = Clock::now()](double& seconds) mutable {
    const auto now = Clock::now();
    seconds = std::chrono::duration<double>(now - last).count();
    last = now;
  };
  drawTimings_ = {};
  const int madeBefore = pictures_.rasterisations(), textsBefore = texts_.renders();
  pictures_.adoptPrefetched();
  const int adopted = pictures_.rasterisations() - madeBefore;
  textAheadThisFrame_ = pictures_.frame() == 0;  // the first frame has enough to do
  collecting_ = true;
  wanted_.clear();
  drawFrame(scene);
  collecting_ = false;
  lap(drawTimings_.collect);
  if (!wanted_.empty()) {
    if (!rasterPool_) {
      const unsigned cores = std::max(1u, std::min(8u, usableCores()));
      rasterPool_ = std::make_unique<ParallelFor>(static_cast<int>(cores));
    }
    pictures_.prepare(wanted_, *rasterPool_, [this] {
      for (const auto& [text, raster] : wantedTexts_) texts_.get(text, raster);
    });
    wanted_.clear();
    wantedTexts_.clear();
    lap(drawTimings_.prepare);
    drawFrame(scene);  // its clear drops what the first pass queued, undrawn
    lap(drawTimings_.redraw);
  }
  {
    const RasterGate::Closed closed(&rasterGate_);  // a back-end that rasterises here has the cores
    backend_->endFrame();
  }
  lap(drawTimings_.finish);
  drawTimings_.picturesMade = pictures_.rasterisations() - madeBefore - adopted;
  drawTimings_.textsMade = texts_.renders() - textsBefore;
  pictures_.endFrame();
  texts_.endFrame();
}

void Renderer::drawFrame(Scene& scene) {
  stats_ = {};
  // Between frames, so no texture goes while a back-end may still be drawing with it.
  if (roundedBoxes_.size() > kMaxRoundedBoxes) roundedBoxes_.clear();
  screen_ = backend_->size();
  contents_.collect(scene);
  const Camera* camera = contents_.camera;

  backend_->setClip(nullptr);
  backend_->clear(camera ? camera->backgroundColor : Color{0, 0, 0, 1});

  Vec2 eye = camera ? camera->eye(screen_) : Vec2{};
  beginPass(DrawPass::World, worldToPixels(eye, camera ? camera->viewHalfHeight(screen_) : 5.f, screen_));
  for (Drawable* d : contents_.world) d->draw(*this);
  endPass();

  for (Component* c : contents_.passes) c->onRenderPass(*target_);

  beginPass(DrawPass::Ui, canvasToPixels(CanvasMapping::fit(screen_.width, screen_.height)));
  for (Drawable* d : contents_.ui) d->draw(*this);
  for (const Overlay& overlay : overlays_) overlay(*this);
  endPass();
}

void Renderer::beginPass(DrawPass pass, const Affine& toPixels) {
  pass_ = pass;
  toPixels_ = toPixels;
  clips_.clear();
  clippedOut_ = false;
}

void Renderer::endPass() {
  if (!clips_.empty()) log::warning("a drawable left " + std::to_string(clips_.size()) + " clip(s) pushed");
  clips_.clear();
  clippedOut_ = false;
  backend_->setClip(nullptr);
}

PictureId Renderer::picture(std::string_view name) {
  PictureId id = source_ ? source_->find(name) : PictureId{};
  if (!id.valid() && warnedPictures_.emplace(name).second) log::warning("no picture named " + std::string(name));
  return id;
}

Vec2 Renderer::pictureSize(PictureId id) const { return source_ && id.valid() ? source_->designSize(id) : Vec2{}; }

void Renderer::drawPicture(PictureId id, const Affine& transform, Vec2 size, Color tint, float fill, bool flipX,
                           bool flipY) {
  fill = clamp01(fill);
  if (!id.valid() || !source_ || clippedOut_) return;
  const Affine m = toPixels_ * transform;
  const float longer = rasterPixels(id, m, size);
  if (longer <= 0.f) return;
  // A see-through or empty Ui picture is about to fade in or fill.
  if (tint.a <= 0.f || fill <= 0.f) {
    if (collecting_ && pass_ == DrawPass::Ui) pictures_.expect(id, longer);
    return;
  }
  Box box{-size.x * 0.5f, -size.y * 0.5f, -size.x * 0.5f + size.x * fill, size.y * 0.5f};
  // Off-screen pictures are not drawn, and so never rasterised: a long track holds many. Those within
  // half a screen of it are about to come on and are made ahead in the background; the Ui's farther
  // ones (a hidden panel, waiting off screen) after them.
  if (outsideOutput(m, box)) {
    if (collecting_ && !outsideOutput(m, box, 0.5f)) pictures_.prefetch(id, longer);
    else if (collecting_ && pass_ == DrawPass::Ui) pictures_.expect(id, longer);
    return;
  }
  // A small new picture (a particle at a new size) is made on the spot, cheaper than drawing the frame
  // twice; bigger ones, and all once the frame waits for one anyway, are made together.
  if (collecting_ && !pictures_.has(id, longer) && (!wanted_.empty() || PictureTextures::bucket(longer) > kMadeOnTheSpot)) {
    wanted_.emplace_back(id, longer);
    return;
  }
  const Texture* texture = pictures_.get(id, longer).texture.get();
  if (!texture) return;
  TexCoords uv{0, 0, fill, 1};
  if (flipX) uv.u0 = 1.f, uv.u1 = 1.f - fill;
  if (flipY) std::swap(uv.v0, uv.v1);
  ++stats_.pictures;
  drawBox(texture, m, box, uv, tint);
}

float Renderer::rasterPixels(PictureId id, const Affine& m, Vec2 size) const {
  const Vec2 design = source_->designSize(id);
  if (design.x <= 0 || design.y <= 0) return 0.f;
  const float pxW = xy(m.applyLinear({size.x, 0, 0})).length();
  const float pxH = xy(m.applyLinear({0, size.y, 0})).length();
  // The raster keeps the design's aspect; make it large enough for both drawn sides.
  const float longer =
      design.x >= design.y ? std::max(pxW, pxH * design.x / design.y) : std::max(pxH, pxW * design.y / design.x);
  return longer < 0.5f || pxW < 0.01f || pxH < 0.01f ? 0.f : longer;
}

void Renderer::expectPicture(PictureId id, const Affine& transform, Vec2 size) {
  if (!collecting_ || !id.valid() || !source_) return;
  const float longer = rasterPixels(id, toPixels_ * transform, size);
  if (longer <= 0.f) return;
  pictures_.expect(id, longer);
}

bool Renderer::outsideOutput(const Affine& toPixels, const Box& box, float margin) const {
  const Vec3 corners[4] = {toPixels.apply({box.left, box.bottom, 0}), toPixels.apply({box.right, box.bottom, 0}),
                           toPixels.apply({box.right, box.top, 0}), toPixels.apply({box.left, box.top, 0})};
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const Vec3& c : corners) {
    x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
  }
  // screen_ is the output's size for this frame.
  const float w = static_cast<float>(screen_.width), h = static_cast<float>(screen_.height);
  const float mx = margin * w, my = margin * h;
  return x1 < -mx || y1 < -my || x0 > w + mx || y0 > h + my;
}

void Renderer::fillRect(const Affine& transform, Vec2 size, Color color) {
  if (clippedOut_ || color.a <= 0.f) return;
  ++stats_.rects;
  drawBox(nullptr, toPixels_ * transform, {-size.x * 0.5f, -size.y * 0.5f, size.x * 0.5f, size.y * 0.5f}, {}, color);
}

bool Renderer::fillRoundedRect(const Affine& transform, Vec2 size, float radius, Color color) {
  if (clippedOut_ || color.a <= 0.f || size.x <= 0.f || size.y <= 0.f) return true;
  Affine m = toPixels_ * transform;
  float pxW = xy(m.applyLinear({size.x, 0, 0})).length();
  float pxH = xy(m.applyLinear({0, size.y, 0})).length();
  if (pxW < 0.5f || pxH < 0.5f) return true;
  if (outsideOutput(m, {-size.x * 0.5f, -size.y * 0.5f, size.x * 0.5f, size.y * 0.5f})) return true;
  float unitsToPixels = std::min(pxW / size.x, pxH / size.y);
  if (fillUprightRoundedRect(m, size, radius * unitsToPixels, color)) return true;
  // Turned or too round to cut up: one texture of the whole box. Whole pixels for the texture; the
  // quad stretches it by less than a pixel to the exact box.
  int w = std::max(1, static_cast<int>(std::ceil(pxW - 0.01f)));
  int h = std::max(1, static_cast<int>(std::ceil(pxH - 0.01f)));
  float r = std::min({radius * unitsToPixels, static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f});
  int rKey = quarterPixels(r);
  const Texture* texture = roundedBox(w, h, rKey);
  if (!texture) return true;
  ++stats_.rects;
  drawBox(texture, m, {-size.x * 0.5f, -size.y * 0.5f, size.x * 0.5f, size.y * 0.5f}, {}, color);
  return true;
}

const Texture* Renderer::roundedBox(int w, int h, int rKey) {
  std::unique_ptr<Texture>& texture = roundedBoxes_[{w, h, rKey}];
  if (!texture) texture = backend_->createTexture(roundedBoxImage(w, h, static_cast<float>(rKey) * 0.25f));
  return texture.get();
}

bool Renderer::fillUprightRoundedRect(const Affine& m, Vec2 size, float radius, Color color) {
  // An upright box on whole pixels is four corners from one small texture and three plain bands, so
  // a screen-sized panel costs no screen-sized texture. Its edges snap to the nearest pixel.
  if (std::fabs(m.m[0][1]) > 1e-4f || std::fabs(m.m[1][0]) > 1e-4f) return false;
  const Vec3 a = m.apply({-size.x * 0.5f, -size.y * 0.5f, 0}), b = m.apply({size.x * 0.5f, size.y * 0.5f, 0});
  const int x0 = static_cast<int>(std::lround(std::min(a.x, b.x))), x1 = static_cast<int>(std::lround(std::max(a.x, b.x)));
  const int y0 = static_cast<int>(std::lround(std::min(a.y, b.y))), y1 = static_cast<int>(std::lround(std::max(a.y, b.y)));
  const int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) return false;
  const float r = std::min({radius, static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f});
  const int rKey = quarterPixels(r);
  const int c = static_cast<int>(std::ceil(static_cast<float>(rKey) * 0.25f));  // corner squares, in pixels
  if (2 * c > w || 2 * c > h) return false;  // corners would overlap
  ++stats_.rects;
  auto quad = [&](const Texture* t, int left, int top, int right, int bottom, TexCoords uv) {
    if (right <= left || bottom <= top) return;
    const float l = static_cast<float>(left), t0 = static_cast<float>(top);
    backend_->drawQuad(t, {{l, t0}, {static_cast<float>(right), t0}, {l, static_cast<float>(bottom)}}, uv, color);
  };
  if (c > 0) {
    // The texture is a box of twice the corner size: its quarters are the four corners.
    const Texture* corners = roundedBox(2 * c, 2 * c, rKey);
    if (!corners) return false;
    quad(corners, x0, y0, x0 + c, y0 + c, {0, 0, 0.5f, 0.5f});
    quad(corners, x1 - c, y0, x1, y0 + c, {0.5f, 0, 1, 0.5f});
    quad(corners, x0, y1 - c, x0 + c, y1, {0, 0.5f, 0.5f, 1});
    quad(corners, x1 - c, y1 - c, x1, y1, {0.5f, 0.5f, 1, 1});
    quad(nullptr, x0 + c, y0, x1 - c, y0 + c, {});
    quad(nullptr, x0 + c, y1 - c, x1 - c, y1, {});
  }
  quad(nullptr, x0, y0 + c, x1, y1 - c, {});
  return true;
}

void Renderer::drawBox(const Texture* texture, const Affine& m, const Box& b, const TexCoords& uv, Color color) {
  QuadCorners corners{xy(m.apply({b.left, b.top, 0})), xy(m.apply({b.right, b.top, 0})), xy(m.apply({b.left, b.bottom, 0}))};
  backend_->drawQuad(texture, corners, uv, color);
}

void Renderer::drawText(std::string_view text, const Affine& transform, Vec2 box, const TextStyle& style) {
  if (text.empty() || clippedOut_ || style.color.a <= 0.f || style.size <= 0.f) return;
  Affine m = toPixels_ * transform;
  float pixels = style.size * xy(m.applyLinear({0, 1, 0})).length();
  if (pixels < 1.f) return;
  TextRaster raster{textBucket(pixels), style.bold, style.outline, style.align};
  if (textOutsideOutput(text, m, box, style)) {
    // A hidden panel's labels are rendered ahead, one new one a frame, so the frame that shows the
    // panel finds them ready; one far in the world is not, nor any once the cache is half full
    // (rendering ahead what pushes out another would go on for ever).
    if (collecting_ && pass_ == DrawPass::Ui && !textAheadThisFrame_ && texts_.roomy() && !texts_.has(text, raster)) {
      textAheadThisFrame_ = true;
      texts_.get(text, raster);
    }
    return;
  }
  // A frame that waits for new pictures anyway renders its new texts while they rasterise.
  if (collecting_ && !wanted_.empty() && !texts_.has(text, raster)) {
    wantedTexts_.emplace_back(std::string(text), raster);
    return;
  }
  const Texture* texture = texts_.get(text, raster);
  if (!texture) return;
  // Texture pixels to local units: the texture was drawn at raster.pixelSize for a font of style.size.
  float unit = style.size / static_cast<float>(raster.pixelSize);
  float w = static_cast<float>(texture->width()) * unit, h = static_cast<float>(texture->height()) * unit;
  float left = style.align == HAlign::Left ? -box.x * 0.5f : style.align == HAlign::Center ? -w * 0.5f : box.x * 0.5f - w;
  float top = style.valign == VAlign::Top ? box.y * 0.5f : style.valign == VAlign::Middle ? h * 0.5f : -box.y * 0.5f + h;
  ++stats_.texts;
  drawBox(texture, m, {left, top - h, left + w, top}, {}, style.color);
}

bool Renderer::textOutsideOutput(std::string_view text, const Affine& toPixels, Vec2 box, const TextStyle& style) const {
  // Without rendering, a generous bound: no glyph is wider than 1.2 em nor a line taller than 1.5 em,
  // laid out from anywhere in its box in any alignment.
  std::size_t longest = 0, lines = 1, run = 0;
  for (char c : text) {
    if (c == '\n') {
      ++lines;
      run = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {  // count characters, not UTF-8 bytes
      longest = std::max(longest, ++run);
    }
  }
  const float pad = style.outline ? 0.5f * style.size : 0.f;
  const float w = static_cast<float>(longest) * 1.2f * style.size + pad;
  const float h = static_cast<float>(lines) * 1.5f * style.size + pad;
  return outsideOutput(toPixels, {-box.x * 0.5f - w, -box.y * 0.5f - h, box.x * 0.5f + w, box.y * 0.5f + h});
}

Vec2 Renderer::measureText(std::string_view text, const TextStyle& style) {
  Vec2 px = measureTextPixels(fonts_, text, {kMeasurePixels, style.bold, style.outline, style.align});
  return px * (style.size / static_cast<float>(kMeasurePixels));
}

void Renderer::pushClip(const Rect& rect) {
  Vec2 a = xy(toPixels_.apply({rect.x, rect.y, 0})), b = xy(toPixels_.apply({rect.x + rect.w, rect.y + rect.h, 0}));
  auto round = [](float v) { return static_cast<int>(std::floor(v + 0.5f)); };
  int x0 = round(std::min(a.x, b.x)), x1 = round(std::max(a.x, b.x));
  int y0 = round(std::min(a.y, b.y)), y1 = round(std::max(a.y, b.y));
  if (!clips_.empty()) {
    const PixelRect& outer = clips_.back();
    x0 = std::max(x0, outer.x);
    y0 = std::max(y0, outer.y);
    x1 = std::min(x1, outer.x + outer.w);
    y1 = std::min(y1, outer.y + outer.h);
  }
  clips_.push_back({x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
  applyClip();
}

void Renderer::popClip() {
  if (clips_.empty()) {
    log::warning("popClip without a matching pushClip");
    return;
  }
  clips_.pop_back();
  applyClip();
}

// Back-ends are never handed an empty clip (SDL reads one as "no clipping"): drawing is skipped instead.
void Renderer::applyClip() {
  clippedOut_ = !clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0);
  backend_->setClip(clips_.empty() || clippedOut_ ? nullptr : &clips_.back());
}

}  // namespace mopo

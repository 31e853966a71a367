#include "engine/render/SoftwareBackend.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "engine/core/Cores.h"

namespace mopo {
namespace {

class SoftwareTexture final : public Texture {
 public:
  explicit SoftwareTexture(std::shared_ptr<raster::TextureData> data)
      : Texture(data->width, data->height), data_(std::move(data)) {}
  std::shared_ptr<const raster::TextureData> data() const { return data_; }
  // Tiles change only between frames, on the drawing thread, never while a frame is drawn.
  raster::TextureData& tiles() const { return *data_; }
  std::int64_t bytes() const override { return data_->tiled() ? data_->residentBytes() : Texture::bytes(); }

 private:
  std::shared_ptr<raster::TextureData> data_;
};

const SoftwareTexture& softwareTexture(const Texture& t) { return static_cast<const SoftwareTexture&>(t); }

int pickThreads(int asked) {
  if (asked > 0) return asked;
  int hw = static_cast<int>(usableCores());
  return std::clamp(hw, 1, 8);
}

// Rows per band: small enough to balance a frame whose busy part is a strip of the screen.
constexpr int kBandRows = 24;

}  // namespace

SoftwareBackend::SoftwareBackend(int width, int height, int threads)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0xff000000u),
      clip_{0, 0, width_, height_},
      workers_(pickThreads(threads)),
      bands_((height_ + kBandRows - 1) / kBandRows) {}

void SoftwareBackend::resize(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  if (width == width_ && height == height_) return;
  commands_.clear();
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0xff000000u);
  clip_ = {0, 0, width_, height_};
  bands_ = (height_ + kBandRows - 1) / kBandRows;
}

std::unique_ptr<Texture> SoftwareBackend::createTexture(const Image& image) {
  if (image.empty()) return nullptr;
  const bool tiled = std::int64_t{image.width()} * image.height() >= kTiledTexels;
  return std::make_unique<SoftwareTexture>(std::make_shared<raster::TextureData>(raster::TextureData::fromImage(image, tiled)));
}

std::unique_ptr<Texture> SoftwareBackend::createTextureInRows(int width, int height, const RowDrawer& drawRows) {
  if (width <= 0 || height <= 0) return nullptr;
  if (std::int64_t{width} * height < kTiledTexels) return RenderBackend::createTextureInRows(width, height, drawRows);
  Image image(width, height);
  auto data = std::make_shared<raster::TextureData>(raster::TextureData::tiledOfSize(width, height));
  constexpr int kSpan = raster::TextureData::kTileSpan;
  int drawn = 0;
  for (int row = 0; row < data->tilesDown; ++row) {
    const int through = std::min(height, (row + 1) * kSpan);
    if (through > drawn) drawRows(drawn, through, image);
    drawn = std::max(drawn, through);
    data->fillTileRow(row, image);
    // The next row of tiles starts one image row above this one's end; what lies above that is done.
    image.clearRows(std::max(0, row * kSpan - 1), through - 1);
  }
  return std::make_unique<SoftwareTexture>(std::move(data));
}

void SoftwareBackend::markTiles(const Texture& texture, const QuadCorners& corners, const raster::QuadSetup& q,
                                const TexCoords& uv) {
  const SoftwareTexture& t = softwareTexture(texture);
  if (!t.tiles().tiled()) return;
  // What the quad covers of the screen grown by an eighth of its size each way: on screen, or about
  // to be.
  const Vec2 c[4] = {corners.topLeft, corners.topRight, corners.bottomLeft, corners.bottomRight()};
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  float x0 = w * (1 + kTileAhead), x1 = -w * kTileAhead, y0 = h * (1 + kTileAhead), y1 = -h * kTileAhead;
  for (const Vec2& p : c) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  x0 = std::max(x0, -w * kTileAhead), x1 = std::min(x1, w * (1 + kTileAhead));
  y0 = std::max(y0, -h * kTileAhead), y1 = std::min(y1, h * (1 + kTileAhead));
  // The texels under it, held to the part of the texture the quad shows.
  float s0 = 1e30f, s1 = -1e30f, t0 = 1e30f, t1 = -1e30f;
  for (int corner = 0; corner < 4; ++corner) {
    const float x = corner & 1 ? x1 : x0, y = corner & 2 ? y1 : y0;
    const float s = q.s0 + q.sx * x + q.sy * y, tt = q.t0 + q.tx * x + q.ty * y;
    s0 = std::min(s0, s), s1 = std::max(s1, s), t0 = std::min(t0, tt), t1 = std::max(t1, tt);
  }
  // Each end is held to it on its own: taps past the part shown are read at its edge.
  const float tw = static_cast<float>(texture.width()), th = static_cast<float>(texture.height());
  const float uLo = std::min(uv.u0, uv.u1) * tw, uHi = std::max(uv.u0, uv.u1) * tw;
  const float vLo = std::min(uv.v0, uv.v1) * th, vHi = std::max(uv.v0, uv.v1) * th;
  s0 = std::clamp(s0, uLo, uHi), s1 = std::clamp(s1, uLo, uHi), t0 = std::clamp(t0, vLo, vHi), t1 = std::clamp(t1, vLo, vHi);
  t.tiles().markDrawn(s0, s1, t0, t1, frame_);
}

void SoftwareBackend::releaseIdle(const Texture& texture) {
  const SoftwareTexture& t = softwareTexture(texture);
  // Commands still queued may read any tile.
  if (!t.tiles().tiled() || !commands_.empty() || packBudget_ <= 0) return;
  packBudget_ -= t.tiles().packIdle(frame_ - kTileIdleFrames, packBudget_);
}

void SoftwareBackend::clear(Color color) {
  Command c{Kind::Clear};
  c.colour = raster::premultiply({color.r, color.g, color.b, 1.f});
  // Nothing drawn earlier survives a clear, so the work queued so far can go.
  commands_.clear();
  commands_.push_back(std::move(c));
}

void SoftwareBackend::drawQuad(const Texture* texture, const QuadCorners& corners, const TexCoords& uv, Color color) {
  if (color.a <= 0.f) return;
  Command c{texture ? Kind::TextureQuad : Kind::FillQuad};
  int tw = texture ? texture->width() : 1, th = texture ? texture->height() : 1;
  if (!raster::setupQuad(corners, uv, texture ? tw : 0, th, clip_, c.quad)) return;
  if (texture) {
    markTiles(*texture, corners, c.quad, uv);
    c.texture = static_cast<const SoftwareTexture*>(texture)->data();
    c.tint = raster::Tint::of(color);
  } else {
    c.colour = raster::premultiply(color);
  }
  commands_.push_back(std::move(c));
}

void SoftwareBackend::fillScreen(Color color) {
  Command c{Kind::FillRect};
  c.colour = raster::premultiply(color);
  if ((c.colour >> 24) == 0) return;
  c.rect = clip_;
  commands_.push_back(std::move(c));
}

void SoftwareBackend::setClip(const PixelRect* rect) {
  if (!rect) {
    clip_ = {0, 0, width_, height_};
    return;
  }
  int x0 = std::max(0, rect->x), y0 = std::max(0, rect->y);
  int x1 = std::min(width_, rect->x + rect->w), y1 = std::min(height_, rect->y + rect->h);
  clip_ = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

namespace {

// Two runs of hidden columns as one: joined where they meet, else the wider.
raster::Columns joined(raster::Columns a, raster::Columns b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  if (a.begin <= b.end && b.begin <= a.end) return {std::min(a.begin, b.begin), std::max(a.end, b.end)};
  return a.end - a.begin >= b.end - b.begin ? a : b;
}

}  // namespace

void SoftwareBackend::drawBand(int band) {
  raster::Target target{pixels_.data(), width_, height_};
  int y0 = band * kBandRows, y1 = std::min(height_, y0 + kBandRows);
  const auto rows = static_cast<std::size_t>(y1 - y0);
  // hidden[k * rows + r]: the columns of row y0 + r that occluder k or one after it covers. What a
  // command draws there is painted over in full (opaque texels replace a pixel), so it is skipped:
  // the sky under the ground, the far hills under the near ones.
  thread_local std::vector<raster::Columns> hidden;
  hidden.assign((occluders_.size() + 1) * rows, {});
  for (std::size_t k = occluders_.size(); k-- > 0;) {
    const Command& o = commands_[occluders_[k]];
    if (o.quad.y0 >= y1 || o.quad.y1 <= y0) {
      std::copy_n(hidden.begin() + static_cast<std::ptrdiff_t>((k + 1) * rows), rows, hidden.begin() + static_cast<std::ptrdiff_t>(k * rows));
      continue;
    }
    for (std::size_t r = 0; r < rows; ++r)
      hidden[k * rows + r] = joined(raster::opaqueColumns(o.quad, *o.texture, o.tint, y0 + static_cast<int>(r)),
                                    hidden[(k + 1) * rows + r]);
  }
  std::size_t next = 0;  // the first occluder after the command in hand
  for (std::size_t i = 0; i < commands_.size(); ++i) {
    const Command& c = commands_[i];
    while (next < occluders_.size() && occluders_[next] <= i) ++next;
    const raster::Columns* h = next < occluders_.size() ? hidden.data() + next * rows : nullptr;
    switch (c.kind) {
      case Kind::Clear: raster::clearRows(target, y0, y1, c.colour, h); break;
      case Kind::FillRect: raster::fillRectRows(target, y0, y1, c.rect, c.colour); break;
      case Kind::FillQuad:
        if (c.quad.y0 < y1 && c.quad.y1 > y0) raster::fillQuadRows(target, y0, y1, c.quad, c.colour);
        break;
      case Kind::TextureQuad:
        if (c.quad.y0 < y1 && c.quad.y1 > y0) raster::textureQuadRows(target, y0, y1, c.quad, *c.texture, c.tint, h);
        break;
    }
  }
}

void SoftwareBackend::flush() {
  if (commands_.empty()) return;
  occluders_.clear();
  for (std::size_t i = 1; i < commands_.size(); ++i) {
    const Command& c = commands_[i];
    if (c.kind == Kind::TextureQuad && raster::mayHide(c.quad, *c.texture, c.tint)) occluders_.push_back(i);
  }
  workers_.run(bands_, [this](int band) { drawBand(band); });
  commands_.clear();
}

Image SoftwareBackend::snapshot() {
  flush();
  Image image(width_, height_);
  std::memcpy(image.data(), pixels_.data(), pixels_.size() * sizeof(std::uint32_t));
  return image;
}

}  // namespace mopo

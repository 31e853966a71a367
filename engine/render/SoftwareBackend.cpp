#include "engine/render/SoftwareBackend.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "engine/core/Cores.h"

namespace mopo {
namespace {

class SoftwareTexture final : public Texture {
 public:
  explicit SoftwareTexture(std::shared_ptr<const raster::TextureData> data)
      : Texture(data->width, data->height), data_(std::move(data)) {}
  const std::shared_ptr<const raster::TextureData>& data() const { return data_; }

 private:
  std::shared_ptr<const raster::TextureData> data_;
};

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
  return std::make_unique<SoftwareTexture>(std::make_shared<const raster::TextureData>(raster::TextureData::fromImage(image)));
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

void SoftwareBackend::drawBand(int band) {
  raster::Target target{pixels_.data(), width_, height_};
  int y0 = band * kBandRows, y1 = std::min(height_, y0 + kBandRows);
  for (const Command& c : commands_) {
    switch (c.kind) {
      case Kind::Clear: raster::clearRows(target, y0, y1, c.colour); break;
      case Kind::FillRect: raster::fillRectRows(target, y0, y1, c.rect, c.colour); break;
      case Kind::FillQuad:
        if (c.quad.y0 < y1 && c.quad.y1 > y0) raster::fillQuadRows(target, y0, y1, c.quad, c.colour);
        break;
      case Kind::TextureQuad:
        if (c.quad.y0 < y1 && c.quad.y1 > y0) raster::textureQuadRows(target, y0, y1, c.quad, *c.texture, c.tint);
        break;
    }
  }
}

void SoftwareBackend::flush() {
  if (commands_.empty()) return;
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

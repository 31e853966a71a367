#pragma once
// An RGBA8 picture in memory: straight (not premultiplied) alpha, rows top to bottom, 4 bytes a pixel.
// The byte order R, G, B, A matches SDL_PIXELFORMAT_RGBA32, so the renderer can upload it as is.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/PageAllocator.h"

namespace mopo {

struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Rgba8&) const = default;
};

class Image {
 public:
  Image() = default;
  // A fully transparent image; negative sizes count as zero.
  Image(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  // Bytes from one row to the next.
  int pitch() const { return width_ * 4; }

  // Coordinates outside the image read as transparent and writes there are ignored.
  Rgba8 pixel(int x, int y) const;
  void setPixel(int x, int y, Rgba8 value);

  // Makes rows [rowBegin, rowEnd) clear again; the pages wholly inside them go back to the system,
  // so a big picture consumed a band at a time never holds more than a few bands in memory.
  void clearRows(int rowBegin, int rowEnd);

  std::uint8_t* data() { return pixels_.data(); }
  const std::uint8_t* data() const { return pixels_.data(); }

  // Writes an 8-bit RGBA PNG; false (and a logged error) when the file cannot be written.
  bool savePng(const std::string& path) const;
  // Reads any PNG libpng understands, converted to RGBA8; empty when the file is missing or broken.
  static std::optional<Image> loadPng(const std::string& path);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t, PageAllocator<std::uint8_t>> pixels_;
};

}  // namespace mopo

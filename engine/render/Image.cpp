/*
 * Stores RGBA pixels in one tightly packed buffer, with bounds-checked access to single pixels,
 * bulk clearing of rows, and PNG reading and writing through libpng. A pixel's bytes start at (y *
 * width + x) * 4, and the other methods rely on the same layout.
 */
#include "engine/render/Image.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#if defined(__unix__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "engine/core/Log.h"

namespace mopo {

Image::Image(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4) {}

Rgba8 Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Image::setPixel(int x, int y, Rgba8 value) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  p[0] = value.r;
  p[1] = value.g;
  p[2] = value.b;
  p[3] = value.a;
}

// Both bounds are clamped, and an end before the beginning becomes an empty range, so out-of-range
// rows clear nothing.
void Image::clearRows(int rowBegin, int rowEnd) {
  rowBegin = std::clamp(rowBegin, 0, height_);
  rowEnd = std::clamp(rowEnd, rowBegin, height_);
  std::size_t from = static_cast<std::size_t>(rowBegin) * static_cast<std::size_t>(pitch());
  const std::size_t to = static_cast<std::size_t>(rowEnd) * static_cast<std::size_t>(pitch());
#if defined(__unix__)
  // Blocks this large come in whole pages of their own, which read as zero once handed back.
  if (pixels_.size() >= PageAllocator<std::uint8_t>::kPagesFrom) {
    static const auto kPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Only whole pages can be handed back, so the start is rounded up and the end down. With
    // 4096-byte pages, a pitch of 1000 and rows 5 to 20, bytes 5000 to 20000 give pages from 8192
    // to 16384; the memset below clears 5000 to 8192, and the last one clears 16384 to 20000.
    const std::size_t first = (from + kPage - 1) / kPage * kPage, last = to / kPage * kPage;
    // If the range holds no whole page or madvise fails, from stays put and the final memset
    // clears everything.
    if (first < last && madvise(pixels_.data() + first, last - first, MADV_DONTNEED) == 0) {
      std::memset(pixels_.data() + from, 0, first - from);
      from = last;
    }
  }
#endif
  std::memset(pixels_.data() + from, 0, to - from);
}

// libpng's simplified API does the format conversions and keeps setjmp out of our code.
bool Image::savePng(const std::string& path) const {
  if (empty()) {
    log::error("Image::savePng: refusing to write an empty image to " + path);
    return false;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width_);
  png.height = static_cast<png_uint_32>(height_);
  png.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&png, path.c_str(), 0, pixels_.data(), pitch(), nullptr)) {
    log::error("Image::savePng: cannot write " + path + ": " + png.message);
    return false;
  }
  return true;
}

std::optional<Image> Image::loadPng(const std::string& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
  // The begin call filled in the file's own format; replacing it before the finish call makes
  // libpng convert to the four-byte layout the buffer is sized for.
  png.format = PNG_FORMAT_RGBA;
  Image image(static_cast<int>(png.width), static_cast<int>(png.height));
  if (!png_image_finish_read(&png, nullptr, image.pixels_.data(), image.pitch(), nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

}  // namespace mopo

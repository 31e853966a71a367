// Picture-sized buffers come zeroed without being written: pages nothing was drawn on stay off the
// process's memory, and a texture made from a mostly clear picture keeps only its drawn pages.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/PageAllocator.h"
#include "engine/render/SoftwareRaster.h"

namespace mopo {
namespace {

// How many of the pages under [data, data + bytes) are resident.
std::size_t residentPages(const void* data, std::size_t bytes) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(data) / page * page;
  const auto end = reinterpret_cast<std::uintptr_t>(data) + bytes;
  std::vector<unsigned char> flags((end - begin + page - 1) / page);
  if (mincore(reinterpret_cast<void*>(begin), end - begin, flags.data()) != 0) return flags.size();
  std::size_t n = 0;
  for (unsigned char f : flags) n += f & 1;
  return n;
}

TEST(PageAllocator, BuffersOfEverySizeComeZeroed) {
  for (std::size_t n : {std::size_t{16}, std::size_t{100000}, std::size_t{3} << 20}) {
    SCOPED_TRACE(n);
    std::vector<std::uint32_t, PageAllocator<std::uint32_t>> v(n);
    bool zero = true;
    for (std::uint32_t x : v) zero = zero && x == 0;
    EXPECT_TRUE(zero);
    // Small blocks come from the heap, where a freed block may be handed out again.
    for (std::uint32_t& x : v) x = 0xdeadbeef;
  }
  std::vector<std::uint32_t, PageAllocator<std::uint32_t>> again(100000);
  EXPECT_EQ(again[500], 0u);
  std::vector<float, PageAllocator<float>> filled(10, 2.5f);
  EXPECT_EQ(filled[9], 2.5f) << "a value given is written";
}

TEST(PageAllocator, AClearPictureAndItsTextureLeaveUndrawnPagesUntouched) {
  // 1024 x 1024 pixels, 4 MB; one drawn row near the bottom.
  Image image(1024, 1024);
  for (int x = 0; x < 1024; ++x) image.setPixel(x, 1000, {10, 20, 30, 255});
  const std::size_t bytes = std::size_t{1024} * 1024 * 4;
  EXPECT_LE(residentPages(image.data(), bytes), 4u);
  const raster::TextureData texture = raster::TextureData::fromImage(image);
  EXPECT_LE(residentPages(texture.texels.data(), texture.texels.size() * 4), 4u);
  EXPECT_EQ(*texture.at(5, 1000), 0xff1e140au);
  EXPECT_EQ(*texture.at(5, 999), 0u);
  EXPECT_EQ(*texture.at(-1, -1), 0u) << "the border is clear";
  // In tiles, drawn from everywhere, the drawn row touches a page or two of each of the nine tiles
  // it crosses.
  raster::TextureData tiled = raster::TextureData::fromImage(image, true);
  tiled.markDrawn(0, 1024, 0, 1024, 0);
  EXPECT_LE(residentPages(tiled.texels.data(), tiled.texels.size() * 4), 18u);
  EXPECT_EQ(*tiled.at(5, 1000), 0xff1e140au);
}

// Rows a picture is done with read clear again, whatever the image's size; in a page-sized image the
// pages wholly inside them go back, and the rows either side are left as they were.
TEST(PageAllocator, ClearedRowsReadClearAndTheirPagesGoBack) {
  struct Case {
    int width, height, rowBegin, rowEnd;
  } cases[] = {
      {1024, 400, 37, 301},   // 1.6 MB: whole pages of its own
      {1067, 300, 0, 299},    // rows not a page apart, from the top
      {64, 40, 5, 17},        // small: on the heap
      {1024, 400, 390, 999},  // past the end: held to the image
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " rows " << c.rowBegin << "-" << c.rowEnd);
    Image image(c.width, c.height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) image.setPixel(x, y, {1, 2, 3, static_cast<std::uint8_t>(1 + y % 250)});
    image.clearRows(c.rowBegin, c.rowEnd);
    const int end = std::min(c.rowEnd, c.height);
    // Before anything reads them: a page read again maps the zero page, which mincore counts.
    const std::size_t bytes = std::size_t(c.width) * 4 * std::size_t(end - c.rowBegin);
    if (bytes >= PageAllocator<std::uint8_t>::kPagesFrom / 2) {
      const std::uint8_t* first = image.data() + std::size_t(c.rowBegin) * std::size_t(image.pitch());
      EXPECT_LE(residentPages(first, bytes), 2u) << "only the pages the kept rows share stay";
    }
    for (int y = 0; y < c.height; ++y) {
      const bool cleared = y >= c.rowBegin && y < end;
      const Rgba8 want = cleared ? Rgba8{} : Rgba8{1, 2, 3, static_cast<std::uint8_t>(1 + y % 250)};
      bool same = true;
      for (int x = 0; x < c.width; ++x) same = same && image.pixel(x, y) == want;
      ASSERT_TRUE(same) << "row " << y << (cleared ? " should be clear" : " should be as drawn");
    }
  }
}

}  // namespace
}  // namespace mopo

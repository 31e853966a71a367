// The RGBA8 image and its PNG files.
#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace mopo {
namespace {

// The fixed prefix marks these files in the shared temp folder. Only a path is built here, so each
// test that writes a file also removes it.
std::string tempFile(const std::string& name) {
  return (std::filesystem::path(::testing::TempDir()) / ("mopo_vector_" + name)).string();
}

TEST(Image, PngRoundTripKeepsEveryPixelIncludingAlpha) {
  // Unequal sides expose swapped width and height. The largest channel products are 216, 240 and
  // 168, and alpha falls no lower than 255 - 180 - 4 = 71, so no value wraps in a byte.
  Image img(7, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      img.setPixel(x, y,
                   {static_cast<std::uint8_t>(x * 36), static_cast<std::uint8_t>(y * 60),
                    static_cast<std::uint8_t>(x * y * 7), static_cast<std::uint8_t>(255 - x * 30 - y)});
  std::string path = tempFile("roundtrip.png");
  ASSERT_TRUE(img.savePng(path));
  std::optional<Image> back = Image::loadPng(path);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->width(), 7);
  ASSERT_EQ(back->height(), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) ASSERT_EQ(back->pixel(x, y), img.pixel(x, y)) << x << "," << y;
  std::filesystem::remove(path);
}

TEST(Image, LoadingAMissingOrBrokenFileGivesNothing) {
  EXPECT_FALSE(Image::loadPng(tempFile("does_not_exist.png")));
  std::string junk = tempFile("junk.png");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is loaded.
  std::ofstream(junk) << "not a png at all";
  EXPECT_FALSE(Image::loadPng(junk));
  std::filesystem::remove(junk);
}

TEST(Image, SavingFailsCleanlyWhereItCannotWrite) {
  Image img(2, 2);
  EXPECT_FALSE(img.savePng(tempFile("no_such_dir/x.png")));
  EXPECT_FALSE(Image().savePng(tempFile("empty.png")));
}

TEST(Image, PixelsOutsideReadTransparentAndIgnoreWrites) {
  Image img(3, 3);
  img.setPixel(-1, 0, {1, 2, 3, 4});
  // With three pixels to a row, an unchecked write to (3, 1) would land on index 6, which is pixel
  // (0, 2).
  img.setPixel(3, 1, {1, 2, 3, 4});
  EXPECT_EQ(img.pixel(-1, 0), Rgba8{});
  EXPECT_EQ(img.pixel(0, 3), Rgba8{});
  img.setPixel(2, 1, {9, 8, 7, 6});
  EXPECT_EQ(img.pixel(2, 1), (Rgba8{9, 8, 7, 6}));
  EXPECT_EQ(img.data()[(1 * 3 + 2) * 4], 9);  // row-major, top row first
}

}  // namespace
}  // namespace mopo

// Rasterised pictures on disk: read back only when they are the same art at the same size and whole;
// anything else is drawn again and the file mended.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/render/ArtPictures.h"
#include "engine/render/PictureDiskCache.h"
#include "engine/render/vector/PictureLibrary.h"

namespace mopo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kArt = R"({"pictures": {"plate": {"size": [100, 50], "layers": [
    {"type": "roundbox", "center": [0, 0], "size": [100, 50], "radius": 10, "fill": "#00ff00"}]}}})";

bool samePixels(const Image& a, const Image& b) {
  return a.width() == b.width() && a.height() == b.height() &&
         std::memcmp(a.data(), b.data(), static_cast<std::size_t>(a.pitch()) * static_cast<std::size_t>(a.height())) == 0;
}

// Gives each test a temporary folder of its own for the art and the cache. The picture in drawn is
// rendered straight from the library, as the reference for whatever comes through the cache.
class PictureDiskCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("mopo_picture_cache_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder / "art");
    std::ofstream(folder / "art" / "plate.json") << kArt;
    ASSERT_TRUE(library.loadFolder(folder / "art"));
    id = PictureId{library.find("plate")->index};
    drawn = library.render(vector::PictureId{id.index}, 64);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path file() const {
    return PictureDiskCache(cache()).fileFor(library.contentKey(vector::PictureId{id.index}), 64);
  }
  fs::path cache() const { return folder / "cache"; }

  fs::path folder;
  vector::PictureLibrary library;
  PictureId id;
  Image drawn;
};

TEST_F(PictureDiskCacheTest, APictureDrawnOnceIsReadBackTheSameByTheNextRun) {
  Image first = ArtPictures(library, cache()).rasterise(id, 64);
  EXPECT_TRUE(samePixels(first, drawn));
  ASSERT_TRUE(fs::exists(file()));

  // The next run reads it: the file is all it has.
  const PictureDiskCache disk(cache());
  const std::uint64_t key = library.contentKey(vector::PictureId{id.index});
  // Read without ArtPictures, which would hide a missing or bad file by drawing the picture again.
  std::optional<Image> kept = disk.read(key, 64);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(samePixels(*kept, drawn));
  EXPECT_TRUE(samePixels(ArtPictures(library, cache()).rasterise(id, 64), drawn));
  // Another size or other art is not this file.
  EXPECT_FALSE(disk.read(key, 65));
  EXPECT_FALSE(disk.read(key + 1, 64));
}

TEST_F(PictureDiskCacheTest, GeneratedPicturesAreNotKept) {
  ASSERT_TRUE(library.loadText(R"({"pictures": {"made": {"size": [10, 10], "layers": []}}})", "made.json"));
  const PictureId made{library.find("made")->index};
  ArtPictures(library, cache()).rasterise(made, 16);
  EXPECT_FALSE(fs::exists(PictureDiskCache(cache()).fileFor(library.contentKey(vector::PictureId{made.index}), 16)));
}

TEST_F(PictureDiskCacheTest, OtherArtUnderTheSameNameGetsAnotherKey) {
  vector::PictureLibrary edited;
  std::string text = kArt;
  // Only the fill changes: name, size and file name stay the same, so the key has to come from the
  // art's content.
  text.replace(text.find("#00ff00"), 7, "#ff0000");
  ASSERT_TRUE(edited.loadText(text, "plate.json"));
  EXPECT_NE(edited.contentKey(*edited.find("plate")), library.contentKey(*library.find("plate")));
}

TEST_F(PictureDiskCacheTest, ADamagedFileIsDrawnAgainAndRewritten) {
  struct Damage {
    const char* what;
    std::function<void(const fs::path&)> apply;
  };
  const Damage damages[] = {
      {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
      {"a pixel changed",
       [](const fs::path& f) {
         // Opening for reading and writing keeps the rest of the file. Its length stays the same,
         // so a check of the size alone would not catch this damage.
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         io.seekp(static_cast<std::streamoff>(fs::file_size(f) - 5));
         io.put('\x5a');
       }},
      {"not a picture file", [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << "hello"; }},
      {"empty", [](const fs::path& f) { std::ofstream(f, std::ios::trunc); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // The first pass writes the file here; later passes find the one the pass before had
    // rewritten, so each damage starts from a whole file.
    ArtPictures(library, cache()).rasterise(id, 64);
    d.apply(file());
    // Has to come before the next rasterise, which replaces the damaged file.
    EXPECT_FALSE(PictureDiskCache(cache()).read(library.contentKey(vector::PictureId{id.index}), 64));
    EXPECT_TRUE(samePixels(ArtPictures(library, cache()).rasterise(id, 64), drawn));
    EXPECT_TRUE(PictureDiskCache(cache()).read(library.contentKey(vector::PictureId{id.index}), 64)) << "not rewritten";
  }
}

// A plain image whose pixels say which one it is.
Image marked(int mark) {
  // Same dimensions for every mark, so the files take equal space and the cap can be counted in
  // files.
  Image image(8, 8);
  image.setPixel(0, 0, {static_cast<std::uint8_t>(mark), 0, 0, 255});
  return image;
}

TEST_F(PictureDiskCacheTest, OverItsCapTheFilesUsedLongestAgoGoFirst) {
  const fs::path pictures = cache();
  // Measured from a real file, so the test does not depend on the file format. The probe has a
  // folder of its own and adds nothing to the one under test.
  const std::uintmax_t fileBytes = [&] {
    PictureDiskCache probe(folder / "probe");
    probe.write(1, 8, marked(1));
    return fs::file_size(probe.fileFor(1, 8));
  }();
  const PictureDiskCache disk(pictures, 3 * fileBytes);
  // Three files, written an hour apart, fill the cap exactly.
  const auto now = fs::file_time_type::clock::now();
  // Times are set by hand, since files written moments apart might not differ: file 1 gets three
  // hours ago, file 2 two and file 3 one.
  for (int k = 1; k <= 3; ++k) {
    disk.write(static_cast<std::uint64_t>(k), 8, marked(k));
    fs::last_write_time(disk.fileFor(static_cast<std::uint64_t>(k), 8), now - std::chrono::hours(4 - k));
  }
  EXPECT_EQ(disk.folderBytes(), 3 * fileBytes);
  // Reading the oldest makes it the newest; the next write then pushes out the second.
  ASSERT_TRUE(disk.read(1, 8));
  // The folder is full, so one file must go. Reading refreshed file 1, which leaves file 2 as the
  // oldest at two hours.
  disk.write(4, 8, marked(4));
  EXPECT_TRUE(fs::exists(disk.fileFor(1, 8)));
  EXPECT_FALSE(fs::exists(disk.fileFor(2, 8)));
  EXPECT_TRUE(fs::exists(disk.fileFor(3, 8)));
  ASSERT_TRUE(disk.read(4, 8));
  EXPECT_EQ(disk.read(4, 8)->pixel(0, 0).r, 4);
  EXPECT_LE(disk.folderBytes(), 3 * fileBytes);

  // A second cache on the same folder (another run) counts what is there before adding to it.
  const PictureDiskCache later(pictures, 3 * fileBytes);
  // The folder holds 1, 3 and 4, and 3 is now the oldest. A cache that counted only its own writes
  // would see room and let the folder grow to four files.
  later.write(5, 8, marked(5));
  EXPECT_EQ(later.folderBytes(), 3 * fileBytes);
  EXPECT_FALSE(fs::exists(disk.fileFor(3, 8)));
  EXPECT_TRUE(fs::exists(disk.fileFor(5, 8)));
}

TEST_F(PictureDiskCacheTest, APictureLargerThanTheCapIsNotWrittenAndRemovesNothing) {
  const PictureDiskCache disk(cache(), 4096);
  disk.write(1, 8, marked(1));
  // 64 * 64 * 4 = 16384 bytes exceed the cap of 4096. Making room before checking the size would
  // remove picture 1 for nothing.
  disk.write(2, 64, Image(64, 64));  // 16 kB of pixels
  EXPECT_TRUE(fs::exists(disk.fileFor(1, 8)));
  EXPECT_FALSE(fs::exists(disk.fileFor(2, 64)));
  EXPECT_FALSE(disk.read(2, 64));
}

TEST_F(PictureDiskCacheTest, AFolderThatCannotBeMadeOnlyMeansDrawingEachTime) {
  // A plain file stands where the cache's parent folder would be, so the folder cannot be created.
  // It lies beside the test folder, out of TearDown's reach, and is removed at the end.
  std::ofstream(folder.string() + "_file") << "in the way";
  const fs::path blocked = folder.string() + "_file";
  EXPECT_TRUE(samePixels(ArtPictures(library, blocked / "pictures").rasterise(id, 64), drawn));
  fs::remove(blocked);
}

}  // namespace
}  // namespace mopo

// Rasterised pictures on disk: read back only when they are the same art at the same size and whole;
// anything else is drawn again and the file mended.
#include <gtest/gtest.h>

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
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         io.seekp(static_cast<std::streamoff>(fs::file_size(f) - 5));
         io.put('\x5a');
       }},
      {"not a picture file", [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << "hello"; }},
      {"empty", [](const fs::path& f) { std::ofstream(f, std::ios::trunc); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    ArtPictures(library, cache()).rasterise(id, 64);
    d.apply(file());
    EXPECT_FALSE(PictureDiskCache(cache()).read(library.contentKey(vector::PictureId{id.index}), 64));
    EXPECT_TRUE(samePixels(ArtPictures(library, cache()).rasterise(id, 64), drawn));
    EXPECT_TRUE(PictureDiskCache(cache()).read(library.contentKey(vector::PictureId{id.index}), 64)) << "not rewritten";
  }
}

TEST_F(PictureDiskCacheTest, AFolderThatCannotBeMadeOnlyMeansDrawingEachTime) {
  std::ofstream(folder.string() + "_file") << "in the way";
  const fs::path blocked = folder.string() + "_file";
  EXPECT_TRUE(samePixels(ArtPictures(library, blocked / "pictures").rasterise(id, 64), drawn));
  fs::remove(blocked);
}

}  // namespace
}  // namespace mopo

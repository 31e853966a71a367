// The picture library: lookup, "use" linking, rasterising with its cache, and the game's own art.
#include "engine/render/vector/PictureLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace mopo::vector {
namespace {

// The game's art, the largest set of pictures there is to test on.
std::filesystem::path gameArt() { return std::filesystem::path(MOPO_ASSET_DIR) / "art"; }

// A red dot and a wide scene that uses it twice, once scaled.
const char* kScene = R"({
  "palette": {"red": "#ff0000"},
  "pictures": {
    "dot": {"size": [20, 20], "layers": [{"type": "circle", "r": 10, "fill": "red"}]},
    "scene": {"size": [200, 100], "layers": [
      {"use": "dot", "transform": {"translate": [50, 0]}},
      {"type": "group", "transform": {"translate": [-50, 0]}, "layers": [
        {"use": "dot", "transform": {"scale": 3}}
      ]}
    ]}
  }
})";

// GoogleTest builds a new fixture for each test, so pictures, ids, errors and cached images do not
// carry over from one test to the next.
class PictureLibraryTest : public ::testing::Test {
 protected:
  PictureLibrary library;
};

TEST_F(PictureLibraryTest, UsePlacesAnotherPictureWithItsTransform) {
  // The streamed message is evaluated only when the assertion fails, so front() is not called on
  // an empty error list after a good load.
  ASSERT_TRUE(library.loadText(kScene, "scene.json")) << library.errors().front();
  std::optional<PictureId> scene = library.find("scene");
  ASSERT_TRUE(scene);
  // Picture coordinates have their origin in the middle of the picture, so unit (50, 0) lands on
  // pixel (150, 50).
  const Image& img = library.image(*scene, 200);  // one pixel per unit
  ASSERT_EQ(img.width(), 200);
  ASSERT_EQ(img.height(), 100);
  EXPECT_EQ(img.pixel(150, 50), (Rgba8{255, 0, 0, 255}));  // small dot at +50
  // The small dot has radius 10 and covers x from 140 to 160, so 158 is inside and 162 outside.
  EXPECT_EQ(img.pixel(158, 50), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(img.pixel(162, 50).a, 0);
  // The inner scale of 3 applies before the group's shift, so the dot grows to radius 30 about x =
  // 50. Its top is at y = 20, between the two rows probed below.
  EXPECT_EQ(img.pixel(50, 50), (Rgba8{255, 0, 0, 255}));  // big dot at -50, radius 30
  EXPECT_EQ(img.pixel(50, 22).a, 255);
  EXPECT_EQ(img.pixel(50, 18).a, 0);
  EXPECT_EQ(img.pixel(100, 50).a, 0);
}

TEST_F(PictureLibraryTest, ImagesKeepTheAspectAndAreCachedPerSize) {
  ASSERT_TRUE(library.loadText(kScene, "scene.json"));
  PictureId scene = *library.find("scene");
  // The number asked for is the width, and the height follows from the 200 by 100 size: 64 * 100 /
  // 200 = 32.
  const Image& small = library.image(scene, 64);
  EXPECT_EQ(small.width(), 64);
  EXPECT_EQ(small.height(), 32);
  const Image& big = library.image(scene, 300);
  EXPECT_EQ(big.width(), 300);
  // Comparing addresses shows that the same cached object comes back. It also requires that adding
  // the 300 pixel image leaves earlier references valid, so cached images must not move.
  EXPECT_EQ(&library.image(scene, 64), &small);
  EXPECT_EQ(&library.image(scene, 300), &big);
  EXPECT_NE(&small, &big);
  EXPECT_EQ(library.image(scene, 0).width(), 1);  // clamped to at least one pixel
  // A default id and an index past the last picture both give an empty image rather than a
  // failure.
  EXPECT_TRUE(library.image(PictureId{}, 64).empty());
  EXPECT_TRUE(library.image(PictureId{99}, 64).empty());
}

TEST_F(PictureLibraryTest, IdsAreStableAndUnknownNamesAreNotFound) {
  ASSERT_TRUE(library.loadText(kScene, "scene.json"));
  EXPECT_EQ(library.size(), 2u);
  PictureId dot = *library.find("dot");
  // A later load appends to the library. The ids handed out before it must still name the same
  // pictures.
  ASSERT_TRUE(library.loadText(R"({"pictures": {"extra": {"size": [1, 1], "layers": []}}})", "more.json"));
  EXPECT_EQ(*library.find("dot"), dot);
  EXPECT_EQ(library.picture(dot)->name, "dot");
  EXPECT_EQ(library.unitSize(*library.find("scene")), Vec2(200, 100));
  EXPECT_FALSE(library.find("nothing"));
}

TEST_F(PictureLibraryTest, GroupOpacityAppliesToTheGroupAsAWhole) {
  ASSERT_TRUE(library.loadText(R"({"pictures": {"p": {"size": [30, 10], "layers": [
    {"type": "group", "opacity": 0.5, "layers": [
      {"type": "roundbox", "center": [-5, 0], "size": [20, 10], "fill": "#ffffff"},
      {"type": "roundbox", "center": [5, 0], "size": [20, 10], "fill": "#ffffff"}]}]}}})",
                               "opacity.json"));
  // With the origin at pixel 15, the boxes cover 0 to 20 and 10 to 30. Pixel 2 lies under one box
  // and pixel 15 under both. Fading each box by itself would give 191 in the overlap instead of
  // 128.
  const Image& img = library.image(*library.find("p"), 30);
  EXPECT_EQ(img.pixel(2, 5).a, 128);
  EXPECT_EQ(img.pixel(15, 5).a, 128);
}

TEST_F(PictureLibraryTest, BrokenReferencesAreReportedWithFileAndPicture) {
  // Three kinds of bad reference: a name that does not exist, two pictures that use each other,
  // and one that reaches itself through a group. The load reports failure, yet the pictures stay
  // in the library.
  EXPECT_FALSE(library.loadText(R"({"pictures": {
    "bike": {"size": [10, 10], "layers": [{"use": "wheeel", "name": "front"}]},
    "a": {"size": [10, 10], "layers": [{"use": "b"}]},
    "b": {"size": [10, 10], "layers": [{"use": "a"}]},
    "self": {"size": [10, 10], "layers": [{"type": "group", "layers": [{"use": "self"}]}]}
  }})",
                                "refs.json"));
  const auto& errors = library.errors();
  // Searches all messages for a fragment, so the checks do not depend on the order in which errors
  // are reported.
  auto mentioned = [&](const std::string& text) {
    return std::any_of(errors.begin(), errors.end(),
                       [&](const std::string& e) { return e.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(mentioned("refs.json: picture 'bike' / layer 1 'front' (use): no picture named 'wheeel'"));
  EXPECT_TRUE(mentioned("inside itself"));
  EXPECT_TRUE(mentioned("picture 'self'"));
  // Still usable: the broken uses just draw nothing.
  for (const char* name : {"bike", "a", "b", "self"})
    EXPECT_EQ(library.image(*library.find(name), 16).width(), 16);
}

TEST_F(PictureLibraryTest, BrokenFileAddsNothingAndDuplicatesAreRejected) {
  EXPECT_FALSE(library.loadText(R"({"pictures": {"ok": {"size": [1, 1], "layers": [
    {"type": "circle", "r": "big", "fill": "#fff"}]}}})",
                                "broken.json"));
  // One bad layer rejects the whole file, so not even the name of its picture is registered.
  EXPECT_FALSE(library.find("ok"));
  ASSERT_TRUE(library.loadText(kScene, "scene.json"));
  // The same text under another file name clashes on its picture names. The message must name both
  // the refused file and the one that already owns the name.
  EXPECT_FALSE(library.loadText(kScene, "again.json"));
  EXPECT_NE(library.errors().back().find("again.json: picture"), std::string::npos);
  EXPECT_NE(library.errors().back().find("already defined in scene.json"), std::string::npos);
  // The refused copies are not added and the first definitions stay.
  EXPECT_EQ(library.size(), 2u);
}

TEST_F(PictureLibraryTest, FolderLoadSharesPalettesAcrossFiles) {
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "mopo_vector_art";
  // Files left by an interrupted run would otherwise be loaded along with the ones written here.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The fill names a colour that this file does not define. It resolves only if the palette of the
  // other file is shared.
  std::ofstream(dir / "b_pictures.json") << R"({"pictures": {"blob": {"size": [4, 4], "layers": [
    {"type": "roundbox", "size": [4, 4], "fill": "teal"}]}}})";
  std::ofstream(dir / "a_palette.json") << R"({"palette": {"teal": "#008080"}})";
  // This text is not valid JSON, so the load below succeeds only if files of other kinds are
  // skipped.
  std::ofstream(dir / "notes.txt") << "not art";
  EXPECT_TRUE(library.loadFolder(dir)) << library.errors().front();
  ASSERT_TRUE(library.find("blob"));
  EXPECT_EQ(library.image(*library.find("blob"), 4).pixel(2, 2), (Rgba8{0, 128, 128, 255}));
  std::filesystem::remove_all(dir);

  EXPECT_FALSE(library.loadFolder(dir));  // gone now
}

// The game's art: every file must load cleanly and every picture must draw something.
TEST(GameArt, EveryPictureLoadsAndRasterises) {
  PictureLibrary library;
  bool loaded = library.loadFolder(gameArt());
  // Reported before the fatal check below, so a failed load lists all its errors instead of
  // stopping with none shown.
  for (const std::string& e : library.errors()) ADD_FAILURE() << e;
  ASSERT_TRUE(loaded);
  // Without this an empty library would pass, as the loop would have nothing to check.
  ASSERT_GT(library.size(), 0u);
  for (std::size_t i = 0; i < library.size(); ++i) {
    // Ids are plain indices from 0 to size() - 1, which lets the loop reach pictures without
    // knowing their names.
    PictureId id{static_cast<int>(i)};
    const Image& img = library.image(id, 96);
    // Adds the picture's name to failures reported later in this iteration.
    SCOPED_TRACE(library.picture(id)->name);
    ASSERT_FALSE(img.empty());
    int visible = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) visible += img.pixel(x, y).a > 0;
    EXPECT_GT(visible, 0) << "nothing drawn";
  }
}

// Big pictures are drawn in bands of rows on several threads; the bands must join into the very
// picture drawn whole (gradients, strokes and group opacity crossing the seams included).
TEST(GameArt, PicturesDrawnInBandsMatchThemDrawnWhole) {
  PictureLibrary library;
  ASSERT_TRUE(library.loadFolder(gameArt()));
  // Compares a sample, pictures 0, 7, 14 and so on.
  for (std::size_t i = 0; i < library.size(); i += 7) {
    PictureId id{static_cast<int>(i)};
    SCOPED_TRACE(library.picture(id)->name);
    const Image whole = library.render(id, 150);
    const auto [w, h] = library.renderSize(id, 150);
    ASSERT_EQ(w, whole.width());
    ASSERT_EQ(h, whole.height());
    Image banded(w, h);
    // For a height of 90 the cuts are 0, 30, 31, 85 and 90. They stay in order only for heights of
    // 8 or more.
    const int cuts[] = {0, h / 3, h / 3 + 1, h - 5, h};  // a one-row band too
    // Five cuts make four bands, all drawn into the same image. Each inner cut ends one band and
    // starts the next, so no row is left out.
    for (int b = 0; b + 1 < 5; ++b) library.renderRows(id, 150, cuts[b], cuts[b + 1], banded);
    int off = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Rgba8 p = whole.pixel(x, y), q = banded.pixel(x, y);
        // Differences of one step per channel are accepted as rounding. The channels widen to int
        // before the subtraction, so a negative difference does not wrap.
        off += std::abs(p.r - q.r) > 1 || std::abs(p.g - q.g) > 1 || std::abs(p.b - q.b) > 1 || std::abs(p.a - q.a) > 1;
      }
    EXPECT_EQ(off, 0);
  }
}

TEST(GameArt, TheStarterPicturesExist) {
  PictureLibrary library;
  // The result is not checked here, since a picture that failed to load shows up as a missing name
  // below.
  library.loadFolder(gameArt());
  for (const char* name :
       {"wheel",        "moped",      "rider",       "coin",        "coin10",     "fuel", "medal_bronze",
        "medal_silver", "medal_gold", "pedal_gas",   "pedal_brake", "icon_pause", "star", "star_empty",
        "panel",        "button",     "flag_finish", "cloud",       "hill",       "tree", "bike"})
    EXPECT_TRUE(library.find(name)) << name;
}

}  // namespace
}  // namespace mopo::vector

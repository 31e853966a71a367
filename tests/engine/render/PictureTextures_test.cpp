// Which textures the picture cache keeps: what is drawn stays, large pictures left behind go soon,
// and over the budget the longest unused go first.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

#include "engine/render/ParallelFor.h"
#include "engine/render/PicturePrefetch.h"
#include "engine/render/PictureSource.h"
#include "engine/render/PictureTextures.h"
#include "engine/render/RasterGate.h"
#include "engine/render/SoftwareBackend.h"

namespace mopo {
namespace {

// Square pictures of one colour; counts how often each is rasterised (from any thread).
class SquarePictures final : public PictureSource {
 public:
  PictureId find(std::string_view) const override { return {}; }
  Vec2 designSize(PictureId) const override { return {1, 1}; }
  Image rasterise(PictureId id, int pixelSize) override {
    ++rasterised[static_cast<std::size_t>(id.index)];
    Image image(pixelSize, pixelSize);
    for (int y = 0; y < pixelSize; ++y)
      for (int x = 0; x < pixelSize; ++x) image.setPixel(x, y, {200, 100, 50, 255});
    return image;
  }
  bool rasterisesConcurrently() const override { return concurrent; }
  bool concurrent = false;
  std::array<std::atomic<int>, 8> rasterised{};
};

// Sizes that land exactly on buckets: a large one (over 1 MB as a texture) and a small one.
constexpr float kLarge = 1024.f;
constexpr float kSmall = 32.f;
std::int64_t textureBytes(float pixels) {
  const auto side = static_cast<std::int64_t>(PictureTextures::bucket(pixels));
  return side * side * 4;
}

class PictureTexturesTest : public ::testing::Test {
 protected:
  void makeCache(std::int64_t budget) { cache = std::make_unique<PictureTextures>(backend, &source, budget); }
  // One frame in which the given pictures are drawn.
  void frame(std::initializer_list<std::pair<int, float>> drawn) {
    for (const auto& [id, pixels] : drawn) cache->get(PictureId{id}, pixels);
    cache->endFrame();
  }

  SoftwareBackend backend{16, 16, 1};
  SquarePictures source;
  std::unique_ptr<PictureTextures> cache;
};

TEST_F(PictureTexturesTest, LargePicturesGoSoonAfterTheyWereLastDrawnSmallOnesStay) {
  makeCache(PictureTextures::kDefaultBudgetBytes);
  frame({{0, kLarge}, {1, kLarge}, {2, kSmall}});
  // Picture 0 stays on screen, 1 and 2 leave it.
  for (int i = 0; i < PictureTextures::kLargeIdleFrames - 1; ++i) frame({{0, kLarge}});
  EXPECT_TRUE(cache->has(PictureId{1}, kLarge)) << "gone before its idle time was up";
  frame({{0, kLarge}});
  EXPECT_TRUE(cache->has(PictureId{0}, kLarge));
  EXPECT_FALSE(cache->has(PictureId{1}, kLarge));
  EXPECT_TRUE(cache->has(PictureId{2}, kSmall)) << "small textures stay while under the budget";
  EXPECT_EQ(cache->bytes(), textureBytes(kLarge) + textureBytes(kSmall));
  EXPECT_EQ(cache->lastFrameBytes(), textureBytes(kLarge));

  // Back on screen, it is rasterised again.
  frame({{1, kLarge}});
  EXPECT_EQ(source.rasterised[1].load(), 2);
  EXPECT_EQ(source.rasterised[0].load(), 1);
}

TEST_F(PictureTexturesTest, OverTheBudgetTheLongestUnusedGoButNeverWhatWasJustDrawn) {
  // Room for two small textures besides those on screen.
  makeCache(2 * textureBytes(kSmall));
  frame({{0, kSmall}});
  frame({{1, kSmall}});
  frame({{2, kSmall}});
  frame({{3, kSmall}});
  EXPECT_FALSE(cache->has(PictureId{0}, kSmall)) << "the oldest goes first";
  for (int id : {1, 2, 3}) EXPECT_TRUE(cache->has(PictureId{id}, kSmall)) << id;

  // A frame that draws more than the budget keeps all of it, and the oldest of the rest go.
  frame({{4, kSmall}, {5, kSmall}, {6, kSmall}});
  for (int id : {4, 5, 6}) EXPECT_TRUE(cache->has(PictureId{id}, kSmall)) << id;
  EXPECT_FALSE(cache->has(PictureId{1}, kSmall));
  EXPECT_TRUE(cache->has(PictureId{2}, kSmall));
  EXPECT_TRUE(cache->has(PictureId{3}, kSmall));

  // One about to come back on screen is kept like one drawn.
  cache->prefetch(PictureId{4}, kSmall);
  frame({{7, kSmall}});
  EXPECT_TRUE(cache->has(PictureId{4}, kSmall));
  EXPECT_FALSE(cache->has(PictureId{2}, kSmall));
  EXPECT_FALSE(cache->has(PictureId{3}, kSmall));
}

TEST_F(PictureTexturesTest, PicturesTakingTurnsOnAFullScreenAreRasterisedOnce) {
  // The screen alone is over the budget (a ride's ground and backdrops); two sprites take turns.
  makeCache(textureBytes(kSmall));
  for (int i = 0; i < 60; ++i) frame({{0, kLarge}, {1, kLarge}, {2 + i % 2, kSmall}});
  EXPECT_EQ(source.rasterised[2].load(), 1);
  EXPECT_EQ(source.rasterised[3].load(), 1);
  EXPECT_EQ(source.rasterised[0].load(), 1);
}

TEST_F(PictureTexturesTest, PicturesAboutToBeDrawnArriveFromTheBackgroundMadeOnce) {
  source.concurrent = true;
  makeCache(PictureTextures::kDefaultBudgetBytes);
  cache->prefetch(PictureId{0}, kSmall);
  // Waits for the background (a bounded poll, not a timing check).
  for (int i = 0; i < 5000 && !cache->has(PictureId{0}, kSmall); ++i) {
    cache->adoptPrefetched();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(cache->has(PictureId{0}, kSmall));
  EXPECT_EQ(cache->prefetched(), 1);

  // Needed at once while the background may still be on it: made once either way.
  ParallelFor pool(1);
  cache->prefetch(PictureId{1}, kLarge);
  cache->prepare({{PictureId{1}, kLarge}}, pool);
  EXPECT_TRUE(cache->has(PictureId{1}, kLarge));
  cache->adoptPrefetched();
  EXPECT_EQ(source.rasterised[1].load(), 1);
  frame({{0, kSmall}, {1, kLarge}});
  EXPECT_EQ(source.rasterised[0].load(), 1);
}

TEST_F(PictureTexturesTest, ExpectedPicturesAreMadeAfterTheFirstFrameAndKeptWithinTheirOwnBudget) {
  source.concurrent = true;
  makeCache(0);  // no room at all for unused pictures of the usual kind
  // Frames that expect the pictures, until the background has delivered `count` more (a bounded wait
  // for it, not a timing check).
  auto expectUntilDelivered = [&](std::initializer_list<std::pair<int, float>> pictures, int count) {
    const int before = cache->prefetched();
    for (int i = 0; i < 5000 && cache->prefetched() < before + count; ++i) {
      for (const auto& [id, pixels] : pictures) cache->expect(PictureId{id}, pixels);
      cache->adoptPrefetched();
      cache->endFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  constexpr float kBig = 700.f;  // a large texture (over 1 MB), within the budget for expected ones
  cache->expect(PictureId{0}, kBig);
  cache->endFrame();
  cache->adoptPrefetched();
  EXPECT_EQ(source.rasterised[0].load(), 0) << "nothing is made ahead before the first frame is out";

  expectUntilDelivered({{0, kBig}, {1, kSmall}}, 2);
  // Unused but expected: neither the large-texture idle time nor the usual budget drops them.
  for (int i = 0; i < 2 * PictureTextures::kLargeIdleFrames; ++i) {
    cache->expect(PictureId{0}, kBig);
    cache->expect(PictureId{1}, kSmall);
    cache->endFrame();
  }
  EXPECT_TRUE(cache->has(PictureId{0}, kBig));
  EXPECT_TRUE(cache->has(PictureId{1}, kSmall));
  EXPECT_EQ(cache->bytesAhead(), textureBytes(kBig) + textureBytes(kSmall));
  // No longer expected nor drawn, they are unused ones like any other.
  cache->endFrame();
  EXPECT_FALSE(cache->has(PictureId{0}, kBig));
  EXPECT_FALSE(cache->has(PictureId{1}, kSmall));

  // Over their own budget, the largest goes, and is not made again for a while.
  constexpr float kHuge = 2048.f;
  static_assert(std::int64_t{2048} * 2048 * 4 > PictureTextures::kExpectedBudgetBytes);
  expectUntilDelivered({{2, kHuge}, {1, kSmall}}, 2);
  EXPECT_FALSE(cache->has(PictureId{2}, kHuge));
  EXPECT_TRUE(cache->has(PictureId{1}, kSmall));
  for (int i = 0; i < PictureTextures::kExpectAgainFrames - 2; ++i) {
    cache->expect(PictureId{2}, kHuge);
    cache->adoptPrefetched();
    cache->endFrame();
  }
  EXPECT_EQ(source.rasterised[2].load(), 1) << "dropped and made again at once, every frame";
}

// Square pictures whose first drawing waits until released, so work can pile up behind it.
class HeldPictures final : public PictureSource {
 public:
  PictureId find(std::string_view) const override { return {}; }
  Vec2 designSize(PictureId) const override { return {1, 1}; }
  Image rasterise(PictureId, int pixelSize) override {
    std::unique_lock lock(mutex);
    started = true;
    changed.notify_all();
    changed.wait(lock, [this] { return released; });
    return Image(pixelSize, pixelSize);
  }
  bool rasterisesConcurrently() const override { return true; }
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false, released = false;
};

TEST(PicturePrefetchTest, TheSmallestWaitingPictureIsMadeFirstThoseWantedLaterAfterTheRest) {
  HeldPictures source;
  PicturePrefetch prefetch(source, nullptr);
  prefetch.add(1, PictureId{1}, 64);
  {
    std::unique_lock lock(source.mutex);
    source.changed.wait(lock, [&] { return source.started; });
  }
  prefetch.add(5, PictureId{5}, 8, PicturePrefetch::Need::Later);
  for (auto [key, pixels] : {std::pair{2, 512}, std::pair{3, 16}, std::pair{4, 128}})
    prefetch.add(static_cast<std::uint64_t>(key), PictureId{key}, pixels);
  {
    std::lock_guard lock(source.mutex);
    source.released = true;
  }
  source.changed.notify_all();
  std::vector<std::uint64_t> order;
  // A bounded wait for the background, not a timing check.
  for (int i = 0; i < 5000 && order.size() < 5; ++i) {
    for (PicturePrefetch::Done& d : prefetch.take(std::numeric_limits<std::int64_t>::max())) order.push_back(d.key);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(order, (std::vector<std::uint64_t>{1, 3, 4, 2, 5}));
}

TEST(PicturePrefetchTest, AFullQueueMakesRoomForWhatIsNeededSoonerOnly) {
  HeldPictures source;
  PicturePrefetch prefetch(source, nullptr);
  prefetch.add(100, PictureId{0}, 8);
  {
    std::unique_lock lock(source.mutex);
    source.changed.wait(lock, [&] { return source.started; });
  }
  for (std::uint64_t k = 0; k < PicturePrefetch::kMaxQueued; ++k)
    prefetch.add(k, PictureId{1}, 8, PicturePrefetch::Need::Later);
  prefetch.add(200, PictureId{2}, 8, PicturePrefetch::Need::Later);  // no room
  prefetch.add(300, PictureId{3}, 8);                                // takes one's place
  {
    std::lock_guard lock(source.mutex);
    source.released = true;
  }
  source.changed.notify_all();
  std::vector<std::uint64_t> order;
  for (int i = 0; i < 5000 && order.size() < PicturePrefetch::kMaxQueued + 1; ++i) {
    for (PicturePrefetch::Done& d : prefetch.take(std::numeric_limits<std::int64_t>::max())) order.push_back(d.key);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(order.size(), PicturePrefetch::kMaxQueued + 1);
  EXPECT_EQ(order[0], 100u);
  EXPECT_EQ(order[1], 300u) << "the one needed soon goes before those wanted later";
  EXPECT_EQ(std::count(order.begin(), order.end(), 200u), 0);
}

// A big picture drawn in bands: each band paints its rows with their row number. The first band
// closes the gate, as a frame whose raster starts while the background is at work.
class BandedPictures final : public PictureSource {
 public:
  static constexpr int kSide = 512;  // big enough to be drawn in bands
  explicit BandedPictures(RasterGate& gate) : gate_(gate) {}
  PictureId find(std::string_view) const override { return {}; }
  Vec2 designSize(PictureId) const override { return {1, 1}; }
  Image rasterise(PictureId, int pixelSize) override {
    Image image(pixelSize, pixelSize);
    paint(image, 0, pixelSize);
    return image;
  }
  bool rasterisesConcurrently() const override { return true; }
  std::pair<int, int> bandedSize(PictureId, int pixelSize) const override { return {pixelSize, pixelSize}; }
  void rasteriseRows(PictureId, int, int rowBegin, int rowEnd, Image& into) override {
    if (bands++ == 0) gate_.close();
    paint(into, rowBegin, rowEnd);
  }
  // With `keeps`, it wants each picture's whole image, as a source keeping pictures on disk does.
  bool keepsWhatItDraws(PictureId) const override { return keeps; }
  void rasterisedInRows(PictureId id, int pixelSize, const Image& image) override {
    const Image whole = rasterise(id, pixelSize);
    keptWhole = image.height() == whole.height() &&
                std::memcmp(image.data(), whole.data(), std::size_t(whole.pitch()) * std::size_t(whole.height())) == 0;
    ++kept;
  }
  std::atomic<int> bands{0};
  bool keeps = false;
  std::atomic<int> kept{0};
  std::atomic<bool> keptWhole{false};

 private:
  static void paint(Image& image, int rowBegin, int rowEnd) {
    for (int y = rowBegin; y < rowEnd; ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, {static_cast<std::uint8_t>(y), 7, 9, 255});
  }
  RasterGate& gate_;
};

TEST(PicturePrefetchTest, BackgroundWorkWaitsBetweenBandsWhileTheFrameRasterises) {
  RasterGate gate;
  BandedPictures source(gate);
  static_assert(std::int64_t{BandedPictures::kSide} * BandedPictures::kSide >= PicturePrefetch::kBandFrom);
  PicturePrefetch prefetch(source, nullptr, &gate);
  prefetch.add(1, PictureId{0}, BandedPictures::kSide);
  // A bounded wait for the first band.
  for (int i = 0; i < 5000 && source.bands == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(source.bands, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(source.bands, 1) << "no band is drawn while the gate is closed";
  EXPECT_TRUE(prefetch.take(std::numeric_limits<std::int64_t>::max()).empty());
  gate.open();
  std::vector<PicturePrefetch::Done> done;
  for (int i = 0; i < 5000 && done.empty(); ++i) {
    done = prefetch.take(std::numeric_limits<std::int64_t>::max());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(source.bands, (BandedPictures::kSide + PicturePrefetch::kBandRows - 1) / PicturePrefetch::kBandRows);
  const Image whole = source.rasterise(PictureId{0}, BandedPictures::kSide);
  ASSERT_EQ(done[0].image.height(), whole.height());
  EXPECT_EQ(0, std::memcmp(done[0].image.data(), whole.data(), static_cast<std::size_t>(whole.pitch() * whole.height())))
      << "drawn in bands with waits between, the picture is the same";
}

// Where the back-end makes textures on the background thread, a big picture's texture is made there
// from its bands as they come, and draws as the one made from the whole picture. A source that keeps
// what it draws still gets the whole image.
TEST(PicturePrefetchTest, ABigPictureComesBackAsATextureMadeFromItsBands) {
  for (const bool keeps : {false, true}) {
    SCOPED_TRACE(keeps ? "a source that keeps its pictures" : "a source that keeps nothing");
    RasterGate gate;  // the source closes it; the background is not given it
    BandedPictures source(gate);
    source.keeps = keeps;
    SoftwareBackend backend(64, 48, 1);
    PicturePrefetch prefetch(source, &backend);
    prefetch.add(1, PictureId{0}, BandedPictures::kSide);
    std::vector<PicturePrefetch::Done> done;
    for (int i = 0; i < 5000 && done.empty(); ++i) {
      done = prefetch.take(std::numeric_limits<std::int64_t>::max());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(done.size(), 1u);
    ASSERT_NE(done[0].texture, nullptr);
    EXPECT_TRUE(done[0].image.empty());
    EXPECT_EQ(source.kept.load(), keeps ? 1 : 0);
    if (keeps) {
      EXPECT_TRUE(source.keptWhole.load());
    }
    const std::unique_ptr<Texture> whole = backend.createTexture(source.rasterise(PictureId{0}, BandedPictures::kSide));
    std::vector<std::uint32_t> drawn[2];
    for (int i = 0; i < 2; ++i) {
      backend.clear({0, 0, 0, 1});
      backend.drawQuad(i == 0 ? done[0].texture.get() : whole.get(), {{-3, -100}, {509, -100}, {-3, 412}}, {}, {1, 1, 1, 1});
      backend.endFrame();
      drawn[i].assign(backend.data(), backend.data() + 64 * 48);
    }
    EXPECT_EQ(drawn[0], drawn[1]);
    EXPECT_EQ(done[0].texture->bytes(), whole->bytes());
  }
}

TEST_F(PictureTexturesTest, ASourceThatCannotShareItsThreadsIsNotPrefetched) {
  makeCache(PictureTextures::kDefaultBudgetBytes);
  cache->prefetch(PictureId{0}, kSmall);
  cache->adoptPrefetched();
  EXPECT_FALSE(cache->has(PictureId{0}, kSmall));
  EXPECT_EQ(source.rasterised[0].load(), 0);
}

}  // namespace
}  // namespace mopo

#pragma once
// Pictures as back-end textures, rasterised at bucketed pixel sizes (steps of 1.25x, rounded up) so a
// picture drawn at a steady size is rasterised once and one that grows or shrinks a handful of times.
// Memory follows what is on screen: a large texture (a ground piece, a backdrop) goes soon after it was
// last drawn, so a ride's pieces go once the camera has passed them. The budget is for what the screen
// does not show: the textures the frame just ended drew (or was about to) are never counted against it
// nor dropped, and while the rest is over it, those unused for longest go. (Counting the drawn ones too
// would, once a ride's screen alone is over the budget, drop every picture not in the last frame: two
// that take turns would each be rasterised again every few frames.) Pictures about to come on screen are rasterised ahead on a background thread and their
// textures taken in a few megabytes a frame, so a new ground piece does not stall the frame it
// appears in.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/DrawContext.h"
#include "engine/render/RenderBackend.h"

namespace mopo {

class ParallelFor;
class PicturePrefetch;
class PictureSource;
class RasterGate;

class PictureTextures {
 public:
  static constexpr int kMinPixels = 4;
  static constexpr int kMaxPixels = 4096;
  static constexpr std::int64_t kDefaultBudgetBytes = 8ll << 20;
  // Textures of at least this size go after kLargeIdleFrames frames without being drawn.
  static constexpr std::int64_t kLargeBytes = 1ll << 20;
  static constexpr std::int64_t kLargeIdleFrames = 30;
  // Images from the background turned into textures on the drawing thread per frame, where the
  // back-end cannot do that on the background thread itself.
  static constexpr std::int64_t kUploadBytesPerFrame = 4ll << 20;

  PictureTextures(RenderBackend& backend, PictureSource* source, std::int64_t budgetBytes = kDefaultBudgetBytes);
  ~PictureTextures();
  PictureTextures(const PictureTextures&) = delete;
  PictureTextures& operator=(const PictureTextures&) = delete;

  // The gate the frame's raster closes: background work waits at it, and prepare() closes it while
  // its pool works. Set before the first prefetch; it must outlive this.
  void setRasterGate(RasterGate* gate) { gate_ = gate; }

  // The bucket a wanted size (longer side, in pixels) rounds up to.
  static int bucket(float pixels);

  struct Entry {
    std::unique_ptr<Texture> texture;  // null when the picture gave no image
    std::int64_t lastUsed = 0;
    std::int64_t lastWanted = -1;  // the last frame it was about to be drawn
    std::int64_t lastExpected = -1;  // the last frame the scene said it will show it some time
    std::int64_t bytes() const { return texture ? std::int64_t{texture->width()} * texture->height() * 4 : 0; }
  };
  // The picture with its longer side at bucket(pixels).
  const Entry& get(PictureId id, float pixels);

  // True when the picture is ready at bucket(pixels).
  bool has(PictureId id, float pixels) const;
  // Rasterises the wanted pictures that are not ready yet, on the pool's threads when the source
  // allows it, then makes their textures here (back-ends want that on the drawing thread). This
  // thread runs `meanwhile` while the pool works.
  void prepare(const std::vector<std::pair<PictureId, float>>& wanted, ParallelFor& pool,
               const std::function<void()>& meanwhile = {});

  // A picture about to be drawn: kept if ready, else rasterised in the background when the source
  // allows it (nothing happens otherwise; it is made when drawn).
  void prefetch(PictureId id, float pixels);
  // A picture the scene will show some time (a hidden panel, the next of a sign's pictures): made in
  // the background after the first frame, behind those about to come on screen. Kept while expected
  // within a budget of its own (the largest go first when over it); one that went is not made again
  // for kExpectAgainFrames frames, so a tight budget does not churn.
  void expect(PictureId id, float pixels);
  static constexpr std::int64_t kExpectAgainFrames = 120;
  // What expected pictures not drawn may take, apart from the budget for the others: a ride's hidden
  // result and pause panels, its medals ahead at their sizes and as they pop, and a sign's lights.
  static constexpr std::int64_t kExpectedBudgetBytes = 6ll << 20;
  // Takes what the background has finished, within the frame's upload allowance.
  void adoptPrefetched() { adopt(kUploadBytesPerFrame); }

  // Marks a frame boundary; drops large textures left idle, then those unused for longest while the
  // ones the frame did not draw are over the budget.
  void endFrame();

  // Frames ended so far.
  std::int64_t frame() const { return frame_; }
  int rasterisations() const { return rasterisations_; }
  int evictions() const { return evictions_; }
  int prefetched() const { return prefetched_; }
  std::int64_t bytes() const { return bytes_; }
  // True while the background is making a picture or has one waiting.
  bool backgroundBusy() const;
  // What the textures take in memory, where the back-end packs idle parts away (bytes() counts
  // each whole, as the budgets do).
  std::int64_t residentBytes() const;
  // The bytes of the expected textures not drawn in the last whole frame.
  std::int64_t bytesAhead() const { return bytesAhead_; }
  // The bytes of the textures drawn in the last whole frame.
  std::int64_t lastFrameBytes() const { return lastFrameBytes_; }

 private:
  Entry make(PictureId id, int pixels);
  // One piece of rasterising work: a whole picture, or rows [rowBegin, rowEnd) of one. plan() also
  // sizes the images that bands are drawn into.
  struct Job {
    std::size_t picture;
    int rowBegin, rowEnd;  // rowEnd 0: the whole picture
    std::int64_t weight;   // pixels, for ordering (unknown sizes weigh 0)
  };
  std::vector<Job> plan(const std::vector<std::pair<PictureId, int>>& missing, std::vector<Image>& images,
                        int threads) const;

  RenderBackend& backend_;
  PictureSource* source_;
  std::int64_t budget_;
  std::int64_t frame_ = 0;
  std::int64_t bytes_ = 0;
  std::int64_t frameBytes_ = 0, lastFrameBytes_ = 0, bytesAhead_ = 0;
  int rasterisations_ = 0;
  int evictions_ = 0;
  int prefetched_ = 0;
  RasterGate* gate_ = nullptr;
  std::unique_ptr<PicturePrefetch> background_;
  PicturePrefetch& background();
  void adopt(std::int64_t imageBytes);
  Entry& insert(std::uint64_t key, std::unique_ptr<Texture> texture);
  void touch(Entry& e);
  void evict(std::uint64_t key);
  void dropOldest(std::vector<std::pair<std::int64_t, std::uint64_t>>& order, std::int64_t& bytes, std::int64_t budget,
                  bool expected);
  std::unordered_map<std::uint64_t, Entry> entries_;
  std::unordered_map<std::uint64_t, std::int64_t> expectedGone_;  // key, the frame it went
};

}  // namespace mopo

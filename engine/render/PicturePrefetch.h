#pragma once
// One background thread that rasterises pictures before they are needed, so a picture about to come
// on screen is ready when it does; the smallest waiting is made first. Where the back-end can make textures on any thread, the texture is
// made there too; otherwise the image comes back and the drawing thread makes the texture. Pictures
// about to come on screen go before those a scene will show some time later (a hidden panel). With a
// gate, the work waits between slices while a frame is being rasterised, so it never holds a core the
// frame's raster wants for longer than one slice.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/render/DrawContext.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"

namespace mopo {

class PictureSource;
class RasterGate;

class PicturePrefetch {
 public:
  // Jobs waiting beyond this are not taken: the renderer asks again next frame anyway.
  static constexpr std::size_t kMaxQueued = 16;
  // Pictures of this many pixels or more are drawn kBandRows rows at a time, where the source can:
  // the slices the work is cut into.
  static constexpr std::int64_t kBandFrom = 1 << 18;
  static constexpr int kBandRows = 32;

  // `textureMaker` is null when textures must be made on the drawing thread; `gate` may be null.
  PicturePrefetch(PictureSource& source, RenderBackend* textureMaker, RasterGate* gate = nullptr);
  ~PicturePrefetch();
  PicturePrefetch(const PicturePrefetch&) = delete;
  PicturePrefetch& operator=(const PicturePrefetch&) = delete;

  // How soon a picture is wanted: about to come on screen, or shown later (a hidden panel, a sign's
  // next lights).
  enum class Need { Soon, Later };
  // Queues a picture at a bucketed size unless it is queued, in work or done already. A full queue
  // takes one in place of the least needed one that is needed less.
  void add(std::uint64_t key, PictureId id, int pixels, Need need = Need::Soon);

  struct Done {
    std::uint64_t key;
    Need need;
    Image image;                       // when no texture could be made on the worker
    std::unique_ptr<Texture> texture;  // when one was
  };
  // Finished work, oldest first. Images that still need a texture count their bytes against
  // `imageBytes`; taking stops once that is spent (at least one is always taken).
  std::vector<Done> take(std::int64_t imageBytes);
  // The drawing thread needs these now: queued ones are dropped (it does them itself), and one in
  // work is waited for, so its result is in take()'s list.
  void withdraw(const std::vector<std::uint64_t>& keys);
  // True while a picture is being made or waits to be.
  bool busy();

 private:
  struct Job {
    std::uint64_t key;
    PictureId id;
    int pixels;
    Need need;
  };
  void work();
  void make(const Job& job, Done& done);
  // Rows [rowBegin, rowEnd) drawn kBandRows at a time, waiting at the gate between bands.
  void drawBands(const Job& job, int rowBegin, int rowEnd, Image& image);
  bool known(std::uint64_t key) const;  // with the lock held

  PictureSource& source_;
  RenderBackend* textureMaker_;
  RasterGate* gate_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::deque<Job> queue_;
  std::uint64_t inWork_ = 0;
  bool working_ = false;
  std::vector<Done> done_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace mopo

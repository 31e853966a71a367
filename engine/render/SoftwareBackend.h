#pragma once
// The CPU back-end: draws into an RGBA8 buffer in memory with bilinear filtering and anti-aliased
// quad edges. Draw calls are recorded during the frame and carried out at endFrame() (or when the
// pixels are read) in horizontal bands spread over a few threads.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/ParallelFor.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/SoftwareRaster.h"

namespace mopo {

class SoftwareBackend final : public RenderBackend {
 public:
  // `threads` 0 picks from the machine (at most 8).
  SoftwareBackend(int width, int height, int threads = 0);

  Screen size() const override { return {width_, height_}; }
  std::unique_ptr<Texture> createTexture(const Image& image) override;
  // A large one is cut into tiles a row of tiles at a time, each band of the picture cleared once
  // the tiles are made from it.
  std::unique_ptr<Texture> createTextureInRows(int width, int height, const RowDrawer& drawRows) override;
  bool createsTexturesOnAnyThread() const override { return true; }
  void clear(Color color) override;
  void drawQuad(const Texture* texture, const QuadCorners& corners, const TexCoords& uv, Color color) override;
  void fillScreen(Color color) override;
  void setClip(const PixelRect* rect) override;
  void endFrame() override {
    flush();
    ++frame_;
    packBudget_ = kPackTilesPerFrame;
  }
  void releaseIdle(const Texture& texture) override;

  // Textures of at least this many texels are kept in tiles.
  static constexpr std::int64_t kTiledTexels = 256 * 1024;
  // A tile goes after this many frames with no quad over it on screen or within kTileAhead of the
  // screen's size of it; the tiles of a texture not drawn yet all stay (it is about to come on).
  // No margin: a tile is unpacked in the frame it comes on, which costs a fill of its runs, while a
  // margin kept a ride's backdrops' neighbouring tiles, megabytes, unpacked for nothing.
  static constexpr std::int64_t kTileIdleFrames = 15;
  static constexpr float kTileAhead = 0.f;
  // Tiles packed away a frame, at most: a texture first drawn has most of its tiles away from the
  // screen, and packing them all at once would cost that frame a few milliseconds.
  static constexpr int kPackTilesPerFrame = 8;

  // Changes the output size; what was drawn is lost. Textures stay valid.
  void resize(int width, int height);
  // Carries out the recorded draw calls.
  void flush();
  // The pixels (RGBA8, rows width() apart) as they stand; call flush() first.
  const std::uint32_t* data() const { return pixels_.data(); }
  // The pixels as they stand after flushing.
  Image snapshot();

 private:
  enum class Kind { Clear, FillRect, FillQuad, TextureQuad };
  struct Command {
    Kind kind;
    std::uint32_t colour = 0;
    PixelRect rect;
    raster::QuadSetup quad{};
    raster::Tint tint;
    std::shared_ptr<const raster::TextureData> texture;  // kept alive until drawn
  };
  void drawBand(int band);

  void markTiles(const Texture& texture, const QuadCorners& corners, const raster::QuadSetup& q, const TexCoords& uv);

  int width_, height_;
  std::int64_t frame_ = 0;
  int packBudget_ = kPackTilesPerFrame;
  std::vector<std::uint32_t> pixels_;
  PixelRect clip_;
  std::vector<Command> commands_;
  // The textured quads that may hide what is drawn before them (opaque texels, alpha kept whole), in
  // drawing order; found once a frame, their hidden columns worked out band by band.
  std::vector<std::size_t> occluders_;
  ParallelFor workers_;
  int bands_;
};

}  // namespace mopo

#pragma once
// Draws linked pictures (their "use" layers point into the same list) onto a canvas or a new image.
#include <span>

#include "engine/render/Image.h"
#include "engine/render/vector/Canvas.h"
#include "engine/render/vector/Picture.h"

namespace mopo::vector {

class PictureRenderer {
 public:
  // Nested uses deeper than this are cut off; linking already rejects cycles.
  static constexpr int kMaxDepth = 16;

  explicit PictureRenderer(std::span<const Picture> pictures) : pictures_(pictures) {}

  // Draws picture `index` with `unitsToPixels` mapping its units (centre origin) to canvas pixels.
  void draw(Canvas& canvas, std::size_t index, const Transform2D& unitsToPixels) const;

  // The picture scaled so its longer side is `pixelSize` pixels, the other side keeping the aspect.
  Image rasterise(std::size_t index, int pixelSize) const;
  // Rows [rowBegin, rowEnd) of the same image, written into `into`, which has its full size. Bands
  // of one picture can be drawn on different threads.
  void rasteriseRows(std::size_t index, int pixelSize, int rowBegin, int rowEnd, Image& into) const;

  // The image size rasterise() gives (at least 1 x 1) and the pixels per unit it uses.
  struct RasterSize {
    int width = 1, height = 1;
    float scale = 0;
  };
  static RasterSize rasterSize(Vec2 unitSize, int pixelSize);

 private:
  void drawLayers(Canvas& canvas, const std::vector<Layer>& layers, const Transform2D& toPixels,
                  int depth) const;
  void drawLayer(Canvas& canvas, const Layer& layer, const Transform2D& toPixels, int depth) const;
  static void drawShape(Canvas& canvas, const ShapeLayer& shape, const Transform2D& toPixels, float opacity);

  std::span<const Picture> pictures_;
};

}  // namespace mopo::vector

/*
 * Draws a picture by walking its layer tree, combining transforms on the way down and handing each
 * shape to a Canvas. A use layer continues into the layers of another picture in the same list.
 * Whole images and row bands take their size and scale from rasterSize, so bands line up with the
 * full image. Only a view of the pictures is held: the list must outlive the renderer and must not
 * be reallocated meanwhile.
 */
#include "engine/render/vector/PictureRenderer.h"

#include <algorithm>
#include <cmath>

namespace mopo::vector {

PictureRenderer::RasterSize PictureRenderer::rasterSize(Vec2 unitSize, int pixelSize) {
  float longest = std::max(unitSize.x, unitSize.y);
  RasterSize r;
  r.scale = longest > 0 ? static_cast<float>(std::max(pixelSize, 1)) / longest : 0.f;
  // A 200 x 100 picture at 50 pixels has scale 0.25 and becomes 50 x 25. A very thin one, 1000 x 1
  // at 100 pixels, would round to height 0 and is kept at 1.
  r.width = std::max(1, static_cast<int>(std::lround(unitSize.x * r.scale)));
  r.height = std::max(1, static_cast<int>(std::lround(unitSize.y * r.scale)));
  return r;
}

Image PictureRenderer::rasterise(std::size_t index, int pixelSize) const {
  if (index >= pictures_.size()) return {};
  RasterSize size = rasterSize(pictures_[index].size, pixelSize);
  Canvas canvas(size.width, size.height);
  Transform2D toPixels =
      Transform2D::translate(0.5f * size.width, 0.5f * size.height) * Transform2D::scale(size.scale);
  draw(canvas, index, toPixels);
  return canvas.toImage();
}

void PictureRenderer::rasteriseRows(std::size_t index, int pixelSize, int rowBegin, int rowEnd, Image& into) const {
  if (index >= pictures_.size()) return;
  RasterSize size = rasterSize(pictures_[index].size, pixelSize);
  rowBegin = std::max(rowBegin, 0);
  rowEnd = std::min(rowEnd, size.height);
  if (rowEnd <= rowBegin || into.width() != size.width || into.height() != size.height) return;
  Canvas canvas(size.width, rowEnd - rowBegin);
  // Shifts the picture up by rowBegin, since the canvas holds only the band: for rows 10 to 20,
  // image row 10 is canvas row 0.
  Transform2D toPixels = Transform2D::translate(0.5f * size.width, 0.5f * size.height - static_cast<float>(rowBegin)) *
                         Transform2D::scale(size.scale);
  draw(canvas, index, toPixels);
  canvas.copyInto(into, rowBegin);
}

void PictureRenderer::draw(Canvas& canvas, std::size_t index, const Transform2D& unitsToPixels) const {
  if (index >= pictures_.size()) return;
  drawLayers(canvas, pictures_[index].layers, unitsToPixels, 0);
}

void PictureRenderer::drawLayers(Canvas& canvas, const std::vector<Layer>& layers,
                                 const Transform2D& toPixels, int depth) const {
  for (const Layer& layer : layers) drawLayer(canvas, layer, toPixels, depth);
}

void PictureRenderer::drawLayer(Canvas& canvas, const Layer& layer, const Transform2D& parent,
                                int depth) const {
  if (layer.opacity <= 0) return;
  Transform2D toPixels = parent * layer.transform;
  if (const ShapeLayer* shape = std::get_if<ShapeLayer>(&layer.content)) {
    // A half-transparent shape with both fill and stroke must not show its fill through the stroke.
    bool needsLayer = layer.opacity < 1 && shape->fill && shape->stroke;
    if (needsLayer) canvas.beginLayer();
    // The opacity is applied once, either here or by endLayer.
    drawShape(canvas, *shape, toPixels, needsLayer ? 1.f : layer.opacity);
    if (needsLayer) canvas.endLayer(layer.opacity);
    return;
  }
  const std::vector<Layer>* children = nullptr;
  if (const GroupLayer* group = std::get_if<GroupLayer>(&layer.content)) {
    children = &group->layers;
  } else if (const UseLayer* use = std::get_if<UseLayer>(&layer.content)) {
    if (use->index < 0 || static_cast<std::size_t>(use->index) >= pictures_.size() || depth >= kMaxDepth)
      return;
    children = &pictures_[static_cast<std::size_t>(use->index)].layers;
    // Counts uses, not groups. depth is a by-value parameter, so sibling layers are unaffected.
    ++depth;
  }
  if (!children) return;
  // Children are blended together first, so overlapping ones do not show through each other when
  // faded.
  if (layer.opacity < 1) canvas.beginLayer();
  drawLayers(canvas, *children, toPixels, depth);
  if (layer.opacity < 1) canvas.endLayer(layer.opacity);
}

void PictureRenderer::drawShape(Canvas& canvas, const ShapeLayer& shape, const Transform2D& toPixels,
                                float opacity) {
  if (shape.fill) canvas.fill(shape.path, *shape.fill, toPixels, shape.rule, opacity);
  if (shape.stroke) canvas.stroke(shape.path, shape.stroke->style, shape.stroke->paint, toPixels, opacity);
}

}  // namespace mopo::vector

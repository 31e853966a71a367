// Tiled textures built a row of tiles at a time (see TextureData::tiledOfSize).
#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/render/SoftwareRaster.h"

namespace mopo::raster {

TextureData TextureData::tiledOfSize(int width, int height) {
  TextureData t;
  t.width = std::max(width, 0);
  t.height = std::max(height, 0);
  // Taps start at bordered columns 0..width and rows 0..height.
  t.shift = kTileShift;
  t.mask = kTileSpan - 1;
  t.stride = kTileStride;
  t.tilesAcross = (t.width >> kTileShift) + 1;
  t.tilesDown = (t.height >> kTileShift) + 1;
  const int tiles = t.tilesAcross * t.tilesDown;
  t.texels = decltype(t.texels)(static_cast<std::size_t>(tiles) << kSlotShift);
  t.tiles_.resize(static_cast<std::size_t>(tiles));
  // A tile not filled yet is a clear one packed away: one run of zeros.
  for (Tile& tile : t.tiles_) {
    tile.packed = {static_cast<std::uint32_t>(kTileStride * kTileStride), 0u};
    tile.away = true;
  }
  return t;
}

void TextureData::fillTileRow(int row, const Image& image) {
  if (!tiled() || row < 0 || row >= tilesDown || image.width() != width || image.height() != height) return;
  // As fromImage does: a tile that packs well stays packed away, the rest are written as they are.
  std::vector<std::uint32_t> scratch(static_cast<std::size_t>(kTileStride) * kTileStride);
  for (int i = row * tilesAcross; i < (row + 1) * tilesAcross; ++i) {
    std::fill(scratch.begin(), scratch.end(), 0u);
    fillTile(i, image, scratch.data());
    Tile& tile = tiles_[static_cast<std::size_t>(i)];
    tile.away = packRuns(scratch.data(), tile.packed);
    if (!tile.away) fillTile(i, image, tileTexels(static_cast<std::size_t>(i)));
  }
}

}  // namespace mopo::raster

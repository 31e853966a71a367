#include "engine/render/ArtPictures.h"

namespace mopo {

ArtPictures::ArtPictures(vector::PictureLibrary& library, const std::filesystem::path& diskCache) : library_(library) {
  if (!diskCache.empty()) disk_.emplace(diskCache);
}

PictureId ArtPictures::find(std::string_view name) const {
  auto id = library_.find(name);
  return id ? PictureId{id->index} : PictureId{};
}

Vec2 ArtPictures::designSize(PictureId id) const { return library_.unitSize(vector::PictureId{id.index}); }

bool ArtPictures::keptOnDisk(PictureId id) const {
  // Generated pictures (a track's ground) are made for one track and would only fill the disk.
  return disk_ && library_.fromFolder(vector::PictureId{id.index});
}

Image ArtPictures::rasterise(PictureId id, int pixelSize) {
  const vector::PictureId pid{id.index};
  const bool disk = keptOnDisk(id);
  const std::uint64_t key = disk ? library_.contentKey(pid) : 0;
  if (disk)
    if (std::optional<Image> kept = disk_->read(key, pixelSize)) return std::move(*kept);
  // Not through the library's cache: the renderer keeps the texture, and this may run on many threads.
  Image image = drawBounded(pid, pixelSize);
  if (disk) disk_->write(key, pixelSize, image);
  return image;
}

Image ArtPictures::drawBounded(vector::PictureId id, int pixelSize) const {
  // The vector canvas works in floats, four times the picture's own size: a big picture is drawn a
  // band of rows at a time, so what drawing it takes stays within kScratchBytes.
  const auto [w, h] = library_.renderSize(id, pixelSize);
  const std::int64_t rows = kScratchBytes / 16 / std::max(w, 1);
  if (rows >= h) return library_.render(id, pixelSize);
  Image image(w, h);
  const int band = std::max(static_cast<int>(rows), 16);
  for (int y = 0; y < h; y += band) library_.renderRows(id, pixelSize, y, std::min(h, y + band), image);
  return image;
}

std::pair<int, int> ArtPictures::bandedSize(PictureId id, int pixelSize) const {
  // A picture on disk is read whole, faster than any bands could draw it.
  if (keptOnDisk(id)) {
    std::error_code ec;
    if (std::filesystem::exists(disk_->fileFor(library_.contentKey(vector::PictureId{id.index}), pixelSize), ec))
      return {0, 0};
  }
  return library_.renderSize(vector::PictureId{id.index}, pixelSize);
}

void ArtPictures::rasterisedInRows(PictureId id, int pixelSize, const Image& image) {
  if (keptOnDisk(id)) disk_->write(library_.contentKey(vector::PictureId{id.index}), pixelSize, image);
}

void ArtPictures::rasteriseRows(PictureId id, int pixelSize, int rowBegin, int rowEnd, Image& into) {
  library_.renderRows(vector::PictureId{id.index}, pixelSize, rowBegin, rowEnd, into);
}

}  // namespace mopo

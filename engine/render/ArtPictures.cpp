#include "engine/render/ArtPictures.h"

namespace mopo {

PictureId ArtPictures::find(std::string_view name) const {
  auto id = library_.find(name);
  return id ? PictureId{id->index} : PictureId{};
}

Vec2 ArtPictures::designSize(PictureId id) const { return library_.unitSize(vector::PictureId{id.index}); }

Image ArtPictures::rasterise(PictureId id, int pixelSize) {
  // Not through the library's cache: the renderer keeps the texture, and this may run on many threads.
  return library_.render(vector::PictureId{id.index}, pixelSize);
}

std::pair<int, int> ArtPictures::bandedSize(PictureId id, int pixelSize) const {
  return library_.renderSize(vector::PictureId{id.index}, pixelSize);
}

void ArtPictures::rasteriseRows(PictureId id, int pixelSize, int rowBegin, int rowEnd, Image& into) {
  library_.renderRows(vector::PictureId{id.index}, pixelSize, rowBegin, rowEnd, into);
}

}  // namespace mopo

#pragma once
// The art library (assets/art/*.json, drawn by the vector rasteriser) as the renderer's picture source.
#include "engine/render/PictureSource.h"
#include "engine/render/vector/PictureLibrary.h"

namespace mopo {

class ArtPictures final : public PictureSource {
 public:
  explicit ArtPictures(vector::PictureLibrary& library) : library_(library) {}

  PictureId find(std::string_view name) const override;
  Vec2 designSize(PictureId id) const override;
  Image rasterise(PictureId id, int pixelSize) override;
  bool rasterisesConcurrently() const override { return true; }
  std::pair<int, int> bandedSize(PictureId id, int pixelSize) const override;
  void rasteriseRows(PictureId id, int pixelSize, int rowBegin, int rowEnd, Image& into) override;

 private:
  vector::PictureLibrary& library_;
};

}  // namespace mopo

#pragma once
// The art library (assets/art/*.json, drawn by the vector rasteriser) as the renderer's picture source.
// With a disk cache folder, art pictures drawn once are read back from there by later runs.
#include <filesystem>
#include <optional>

#include "engine/render/PictureDiskCache.h"
#include "engine/render/PictureSource.h"
#include "engine/render/vector/PictureLibrary.h"

namespace mopo {

class ArtPictures final : public PictureSource {
 public:
  // An empty `diskCache` keeps nothing on disk.
  explicit ArtPictures(vector::PictureLibrary& library, const std::filesystem::path& diskCache = {});

  PictureId find(std::string_view name) const override;
  Vec2 designSize(PictureId id) const override;
  Image rasterise(PictureId id, int pixelSize) override;
  bool rasterisesConcurrently() const override { return true; }
  std::pair<int, int> bandedSize(PictureId id, int pixelSize) const override;
  void rasteriseRows(PictureId id, int pixelSize, int rowBegin, int rowEnd, Image& into) override;
  void rasterisedInRows(PictureId id, int pixelSize, const Image& image) override;
  bool keepsWhatItDraws(PictureId id) const override { return keptOnDisk(id); }

  // The most a picture's drawing takes besides the picture itself.
  static constexpr std::int64_t kScratchBytes = 4ll << 20;

 private:
  bool keptOnDisk(PictureId id) const;
  Image drawBounded(vector::PictureId id, int pixelSize) const;

  vector::PictureLibrary& library_;
  std::optional<PictureDiskCache> disk_;
};

}  // namespace mopo

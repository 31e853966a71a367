#pragma once
// Where the renderer gets its pictures: names resolve to ids once, ids give a design size and an image
// rasterised at a requested pixel size. The art library is the real source (ArtPictures); tests can
// supply plain ones. Components reach the source through the engine's services to resolve at start.
#include <string_view>
#include <utility>

#include "engine/render/DrawContext.h"
#include "engine/render/Image.h"

namespace mopo {

class PictureSource {
 public:
  virtual ~PictureSource() = default;
  // An invalid id when there is no such picture; the caller decides whether that is worth a warning.
  virtual PictureId find(std::string_view name) const = 0;
  // The design box in the picture's own units; zero for an unknown id.
  virtual Vec2 designSize(PictureId id) const = 0;
  // The picture with its longer side `pixelSize` pixels; empty for an unknown id.
  virtual Image rasterise(PictureId id, int pixelSize) = 0;
  // True when rasterise may run on several threads at once.
  virtual bool rasterisesConcurrently() const { return false; }
  // Sources that can draw a picture in bands of rows (for several threads to share a big one) give
  // rasterise()'s image size here, and draw rows [rowBegin, rowEnd) into an image of that size.
  virtual std::pair<int, int> bandedSize(PictureId, int) const { return {0, 0}; }
  virtual void rasteriseRows(PictureId, int, int, int, Image&) {}
  // Told of a picture finished in bands, for sources that keep what they drew.
  virtual void rasterisedInRows(PictureId, int, const Image&) {}
  // True when rasterisedInRows wants this picture's whole image: it cannot be handed over in bands.
  virtual bool keepsWhatItDraws(PictureId) const { return false; }
};

}  // namespace mopo

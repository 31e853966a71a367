/*
 * Resolves a picture name to an id and paints that picture, or a rounded rectangle when there is
 * no valid id. The name is looked up once, by setPicture(), start() or the first draw, whichever
 * comes first; without a picture source the lookup passes to the drawing context. Assigning the
 * picture field directly after that does not trigger a new lookup, so later switches go through
 * setPicture().
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/PictureSource.h"
#include "engine/ui/Look.h"

namespace mopo::ui {

const TypeInfo& Image::staticType() {
  static const TypeInfo t = elementType<Image>("Image")
                                .field("picture", &Image::picture)
                                .field("color", &Image::color)
                                .field("fillAmount", &Image::fillAmount)
                                .field("preserveAspect", &Image::preserveAspect)
                                .field("cornerRadius", &Image::cornerRadius)
                                .op("setPicture", &Image::setPicture)
                                .op("setFillAmount", &Image::setFillAmount)
                                .build();
  return t;
}

Image::Image(std::string pictureName, Color c) : picture(std::move(pictureName)), color(c) {}

void Image::setPicture(const std::string& name) {
  picture = name;
  resolved_ = false;
  resolve();
}

void Image::start() {
  if (!resolved_) resolve();
}

void Image::resolve() {
  // Set even when the lookup fails, so a missing picture is not searched for and warned about on
  // every draw.
  resolved_ = true;
  id_ = {};
  askContext_ = false;
  if (picture.empty()) return;
  PictureSource* source = engine().services().get<PictureSource>();
  if (!source) {
    askContext_ = !pictureOptional;
    return;
  }
  id_ = source->find(picture);
  if (!id_.valid() && !pictureOptional) log::warning("no picture named " + picture + " for " + gameObject().name());
}

void Image::drawShape(DrawContext& context, const Affine& transform, Vec2 box, float fill, Color c) const {
  // The shape keeps its left edge and shrinks from the right, like the picture's fill.
  Vec2 part{box.x * fill, box.y};
  // A box 200 wide at fill 0.25 becomes 50 wide and moves by -75, so it covers -100 to -50.
  look::fillRoundedRect(context, look::offset(transform, {(part.x - box.x) * 0.5f, 0}), part, cornerRadius, c);
}

void Image::setComingPictures(std::vector<std::string> names, float growsTo) {
  comingNames_ = std::move(names);
  // Emptying the ids makes their count differ from the names, which is what tells expectComing to
  // look them up again.
  coming_.clear();
  growsTo_ = std::max(1.f, growsTo);
}

Vec2 Image::boxFor(DrawContext& context, PictureId id) const {
  if (!preserveAspect || !id.valid()) return size;
  const Vec2 design = context.pictureSize(id);
  if (design.x <= 0 || design.y <= 0) return size;
  // The smaller ratio keeps the whole picture inside: 400x200 in a 100x100 box scales by 0.25 to
  // 100x50. Small pictures are enlarged the same way.
  return design * std::min(size.x / design.x, size.y / design.y);
}

void Image::expectComing(DrawContext& context, const Affine& transform) {
  if (coming_.size() != comingNames_.size()) {
    coming_.clear();
    for (const std::string& name : comingNames_) coming_.push_back(context.picture(name));
  }
  for (PictureId id : coming_)
    if (id.valid() && id != id_) context.expectPicture(id, transform, boxFor(context, id));
  if (growsTo_ <= 1.f) return;
  for (PictureId id : coming_)
    if (id.valid() && id != id_) context.expectPicture(id, transform, boxFor(context, id) * growsTo_);
  // The current picture is announced at its grown size too, since it may be the one that is scaled
  // up.
  if (id_.valid()) context.expectPicture(id_, transform, boxFor(context, id_) * growsTo_);
}

void Image::drawElement(DrawContext& context, const DrawState& state) {
  if (!resolved_) resolve();
  if (askContext_) {
    askContext_ = false;
    id_ = context.picture(picture);
  }
  // Comes before the fill check, so an image still at zero fill gets its coming pictures made.
  expectComing(context, state.transform);
  float fill = clamp01(fillAmount);
  if (fill <= 0.f) return;
  const Vec2 box = boxFor(context, id_);
  auto paint = [&](const Affine& transform, Color c) {
    if (id_.valid())
      context.drawPicture(id_, transform, box, c, fill);
    else
      drawShape(context, transform, box, fill, c);
  };
  // The lip is painted first, so the face covers all but its lower edge.
  if (lip.a > 0) paint(look::offset(state.transform, {0, -lipDepth}), tinted(lip, state.tint));
  paint(state.transform, tinted(color, state.tint));
}

}  // namespace mopo::ui

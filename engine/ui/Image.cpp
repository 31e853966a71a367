#include "engine/ui/Image.h"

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
  look::fillRoundedRect(context, look::offset(transform, {(part.x - box.x) * 0.5f, 0}), part, cornerRadius, c);
}

void Image::drawElement(DrawContext& context, const DrawState& state) {
  if (!resolved_) resolve();
  if (askContext_) {
    askContext_ = false;
    id_ = context.picture(picture);
  }
  float fill = clamp01(fillAmount);
  if (fill <= 0.f) return;
  Vec2 box = size;
  if (preserveAspect && id_.valid()) {
    Vec2 design = context.pictureSize(id_);
    if (design.x > 0 && design.y > 0) {
      float scale = std::min(size.x / design.x, size.y / design.y);
      box = design * scale;
    }
  }
  auto paint = [&](const Affine& transform, Color c) {
    if (id_.valid())
      context.drawPicture(id_, transform, box, c, fill);
    else
      drawShape(context, transform, box, fill, c);
  };
  if (lip.a > 0) paint(look::offset(state.transform, {0, -lipDepth}), tinted(lip, state.tint));
  paint(state.transform, tinted(color, state.tint));
}

}  // namespace mopo::ui

/*
 * Keeps a sprite's picture as a name, an id or both, and turns a name into an id and design size
 * once. Setting a name marks it pending; the services' picture source settles it at once if the
 * component has started, otherwise in start(), and draw() settles whatever is still pending
 * through its context. Setting an id directly skips the lookup.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/PictureSource.h"

namespace mopo {

const TypeInfo& SpriteRenderer::staticType() {
  static const TypeInfo info = TypeBuilder<SpriteRenderer>("SpriteRenderer")
                                   .field("color", &SpriteRenderer::color)
                                   .field("flipX", &SpriteRenderer::flipX)
                                   .field("flipY", &SpriteRenderer::flipY)
                                   .field("sortingOrder", &SpriteRenderer::order)
                                   .readonly("picture", [](const SpriteRenderer& s) { return Value(s.pictureName_); })
                                   .readonly("size", [](const SpriteRenderer& s) { return Value(s.size()); })
                                   .op("setPicture", &SpriteRenderer::setPictureOp)
                                   .build();
  return info;
}

void SpriteRenderer::setPicture(std::string_view name) {
  pictureName_ = std::string(name);
  // The old id and size go first, so a name still waiting for its lookup never shows the previous
  // picture or reports its size.
  picture_ = {};
  designSize_ = {};
  resolve_ = Resolve::Pending;
  // Before the object is in a scene there is no engine to ask; start() resolves then.
  if (started())
    if (const PictureSource* source = engine().services().get<PictureSource>()) resolveWith(*source);
}

void SpriteRenderer::setPicture(PictureId id, Vec2 designSize) {
  // With the name empty and the state Done, neither start() nor draw() looks anything up over the
  // given id.
  pictureName_.clear();
  picture_ = id;
  designSize_ = designSize;
  resolve_ = Resolve::Done;
}

Vec2 SpriteRenderer::size() const {
  // One non-zero axis is enough to count as explicit, so (2, 0) is returned as it is. Otherwise a
  // 250 by 100 design size gives 2.5 by 1 world units.
  if (size_.x != 0 || size_.y != 0) return size_;
  return designSize_ / kDesignUnitsPerWorldUnit;
}

void SpriteRenderer::start() {
  if (resolve_ != Resolve::Pending) return;
  if (const PictureSource* source = engine().services().get<PictureSource>()) resolveWith(*source);
}

void SpriteRenderer::resolveWith(const PictureSource& source) {
  // Done is set before the lookup, so an unknown name is warned about once and not searched for
  // again on later draws.
  resolve_ = Resolve::Done;
  if (pictureName_.empty()) return;
  picture_ = source.find(pictureName_);
  if (!picture_.valid()) {
    log::warning("SpriteRenderer on " + gameObject().name() + ": no picture named " + pictureName_);
    return;
  }
  designSize_ = source.designSize(picture_);
}

void SpriteRenderer::draw(DrawContext& context) {
  if (resolve_ == Resolve::Pending) {
    resolve_ = Resolve::Done;
    if (!pictureName_.empty()) {
      picture_ = context.picture(pictureName_);  // the context warns about unknown names
      designSize_ = context.pictureSize(picture_);
    }
  }
  if (!picture_.valid()) return;
  context.drawPicture(picture_, gameObject().localToWorld(), size(), color, 1.f, flipX, flipY);
}

}  // namespace mopo

#pragma once
// A picture drawn in the world under its object's transform (position, rotation, scale; a rotation
// about y shows as a horizontal squash). The picture is named and resolved once: at start through the
// PictureSource in the engine's services, or at the first draw when there is none.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/fx/Tintable.h"
#include "engine/render/DrawContext.h"

namespace mopo {

class PictureSource;

class SpriteRenderer : public Component, public Drawable, public Tintable {
  MOPO_COMPONENT(SpriteRenderer)
 public:
  // World units per design unit when no size is given: a 100-unit-wide picture is 1 m wide.
  static constexpr float kDesignUnitsPerWorldUnit = 100.f;

  SpriteRenderer() = default;
  explicit SpriteRenderer(std::string pictureName) : pictureName_(std::move(pictureName)) {}

  Color color;
  bool flipX = false;
  bool flipY = false;
  int order = 0;  // the sorting order; higher draws later, on top

  // Names a new picture; it is resolved now when the picture source is known, else at the next draw.
  void setPicture(std::string_view name);
  void setPicture(PictureId id, Vec2 designSize);
  const std::string& pictureName() const { return pictureName_; }
  PictureId picture() const { return picture_; }

  // An explicit size in world units; zero on both axes goes back to the design size.
  void setSize(Vec2 size) { size_ = size; }
  // The drawn size: the explicit one, else the picture's design size / 100 (zero until resolved).
  Vec2 size() const;

  void start() override;
  Drawable* asDrawable() override { return this; }
  DrawPass drawPass() const override { return DrawPass::World; }
  int sortingOrder() const override { return order; }
  void draw(DrawContext& context) override;

  // Fades and tints go through the sprite's colour.
  Color tint() const override { return color; }
  void setTint(Color multiplier) override { color = multiplier; }

 private:
  enum class Resolve { Pending, Done };
  void resolveWith(const PictureSource& source);
  void setPictureOp(const std::string& name) { setPicture(name); }

  std::string pictureName_;
  PictureId picture_;
  Vec2 designSize_;
  Vec2 size_;
  Resolve resolve_ = Resolve::Pending;
};

}  // namespace mopo

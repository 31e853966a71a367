#pragma once
// Earth below a piece of ground's pictures, down past the bottom of any view: a plain box whose top
// edge is on the object's position. Drawn as one rectangle, so a zoomed-out or upright view costs no
// larger pictures.
#include "engine/core/Component.h"
#include "engine/render/DrawContext.h"

namespace mopo {

class GroundFill : public Component, public Drawable {
  MOPO_COMPONENT(GroundFill)
 public:
  float width = 16.f;
  float depth = 200.f;
  Color color = Color::rgb(0x6B3A1C);
  int order = -10;

  Drawable* asDrawable() override { return this; }
  DrawPass drawPass() const override { return DrawPass::World; }
  int sortingOrder() const override { return order; }
  void draw(DrawContext& context) override;
};

}  // namespace mopo

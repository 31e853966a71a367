#pragma once
// A flat piece of ground for scenes without a track: a grass band on top of earth, `width` metres wide,
// its top edge on the object's position.
#include "engine/core/Component.h"
#include "engine/render/DrawContext.h"

namespace mopo {

class GroundStrip : public Component, public Drawable {
  MOPO_COMPONENT(GroundStrip)
 public:
  float width = 30.f;
  float depth = 4.f;
  float grass = 0.28f;
  Color grassColor = Color::rgb(0x5FC23E);
  Color grassEdge = Color::rgb(0xA5E66B);
  Color earthColor = Color::rgb(0x955A30);
  Color earthDark = Color::rgb(0x6B3E20);
  int order = -5;

  Drawable* asDrawable() override { return this; }
  DrawPass drawPass() const override { return DrawPass::World; }
  int sortingOrder() const override { return order; }
  void draw(DrawContext& context) override;
};

}  // namespace mopo

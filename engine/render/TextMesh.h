#pragma once
// Text in the world (name tags, flags), drawn under its object's transform and centred on it.
#include <string>

#include "engine/core/Component.h"
#include "engine/fx/Tintable.h"
#include "engine/render/DrawContext.h"

namespace mopo {

class TextMesh : public Component, public Drawable, public Tintable {
  MOPO_COMPONENT(TextMesh)
 public:
  TextMesh() = default;
  explicit TextMesh(std::string text) : text(std::move(text)) {}

  std::string text;
  float size = 0.5f;  // the font size in world units
  Color color;
  HAlign align = HAlign::Center;
  bool bold = false;
  bool outline = false;
  int order = 0;

  Drawable* asDrawable() override { return this; }
  DrawPass drawPass() const override { return DrawPass::World; }
  int sortingOrder() const override { return order; }
  void draw(DrawContext& context) override;

  // Fades and tints go through the text's colour.
  Color tint() const override { return color; }
  void setTint(Color multiplier) override { color = multiplier; }

 private:
  void setTextOp(const std::string& value) { text = value; }
};

}  // namespace mopo

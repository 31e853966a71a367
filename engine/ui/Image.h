#pragma once
// A picture of the art library in the element's box, tinted by `color`. Without a picture (no name, or
// an optional one the library lacks) it draws a rounded rectangle of `color` instead. `fillAmount`
// below 1 shows only the left part (bars and timers).
#include <string>

#include "engine/ui/UiElement.h"

namespace mopo::ui {

class Image : public UiElement {
  MOPO_COMPONENT(Image)
 public:
  Image() = default;
  explicit Image(std::string pictureName, Color color = {1, 1, 1, 1});

  std::string picture;
  Color color{1, 1, 1, 1};
  float fillAmount = 1.f;
  bool preserveAspect = false;
  float cornerRadius = 0.f;      // for the drawn shape
  Color lip{0, 0, 0, 0};          // a darker copy drawn just below, for a pressable look
  float lipDepth = 6.f;
  // A missing picture is expected: the shape stands in, with no warning. Optional pictures resolve only
  // through the engine's picture source.
  bool pictureOptional = false;

  // Resolves the picture at once through the engine's picture source.
  void setPicture(const std::string& name);
  void setFillAmount(float amount) { fillAmount = clamp01(amount); }
  PictureId pictureId() const { return id_; }

  void start() override;
  void drawElement(DrawContext& context, const DrawState& state) override;

 private:
  void resolve();
  void drawShape(DrawContext& context, const Affine& transform, Vec2 box, float fill, Color c) const;

  PictureId id_;
  bool resolved_ = false;
  bool askContext_ = false;  // no picture source in the services: the drawing context resolves it
};

}  // namespace mopo::ui

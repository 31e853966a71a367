#pragma once
// A picture of the art library in the element's box, tinted by `color`. Without a picture (no name, or
// an optional one the library lacks) it draws a rounded rectangle of `color` instead. `fillAmount`
// below 1 shows only the left part (bars and timers).
#include <string>
#include <vector>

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
  // Pictures this image is switched to later (a sign's next lights, the medal a run may win): made
  // ahead at the image's size, so the frame that switches finds them ready. An image an animation
  // scales up to `growsTo` times its size has them made at that size too, so it grows with no
  // picture made on the way.
  void setComingPictures(std::vector<std::string> names, float growsTo = 1.f);
  void setFillAmount(float amount) { fillAmount = clamp01(amount); }
  PictureId pictureId() const { return id_; }

  void start() override;
  void drawElement(DrawContext& context, const DrawState& state) override;

 private:
  void resolve();
  void drawShape(DrawContext& context, const Affine& transform, Vec2 box, float fill, Color c) const;
  Vec2 boxFor(DrawContext& context, PictureId id) const;
  void expectComing(DrawContext& context, const Affine& transform);

  PictureId id_;
  std::vector<std::string> comingNames_;
  std::vector<PictureId> coming_;  // resolved at the first draw after they are set
  float growsTo_ = 1.f;
  bool resolved_ = false;
  bool askContext_ = false;  // no picture source in the services: the drawing context resolves it
};

}  // namespace mopo::ui

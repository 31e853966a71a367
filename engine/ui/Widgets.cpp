/*
 * Each builder creates one object under its parent, adds the component that gives it its role,
 * sizes it and hands back the object. Compound widgets are put together from the same parts: a
 * button gets a face and a caption, a scroll view gets a content area. Panels and button faces
 * take their look from dressUp(), which asks hasPicture() whether to use a picture or a drawn
 * shape. Nothing is kept between calls, so callers may change the returned object freely.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/PictureSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Look.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

namespace mopo::ui {
namespace {

GameObject& child(GameObject& parent, std::string name, Vec3 position) {
  // Created in the parent's own scene, so a builder needs no separate scene argument.
  GameObject& o = parent.scene().createObject(std::move(name), &parent);
  o.setLocalPosition(position);
  return o;
}

// The art's picture when there is one (shown as drawn), else a rounded shape in the look's colours.
void dressUp(Image& image, std::string_view picture, Color shape, float radius, Color lip) {
  image.pictureOptional = true;
  image.cornerRadius = radius;
  if (hasPicture(image.scene(), picture)) {
    image.setPicture(std::string(picture));
    // White leaves the picture's own colours untinted; the look's colour and lip go only to the
    // drawn shape.
    image.color = {1, 1, 1, 1};
  } else {
    image.color = shape;
    image.lip = lip;
  }
}

}  // namespace

bool hasPicture(Scene& scene, std::string_view name) {
  // Without a picture source the answer is false, so widgets still build, with plain shapes.
  PictureSource* source = scene.engine().services().get<PictureSource>();
  return source && source->find(name).valid();
}

GameObject& makeCanvas(Scene& scene, std::string name, int order) {
  GameObject& o = scene.createObject(std::move(name));
  o.addComponent<Canvas>().order = order;
  return o;
}

GameObject& makePanel(GameObject& parent, std::string name, Vec2 size, Vec3 position) {
  GameObject& o = child(parent, std::move(name), position);
  auto& image = o.addComponent<Image>();
  image.size = size;
  // A fully transparent lip, so a drawn panel has no visible edge of that kind.
  dressUp(image, look::kPanelPicture, look::kPanel, look::kPanelRadius, {0, 0, 0, 0});
  return o;
}

GameObject& makeLabel(GameObject& parent, std::string name, std::string text, Vec2 size, float fontSize, Vec3 position) {
  GameObject& o = child(parent, std::move(name), position);
  auto& label = o.addComponent<Text>(std::move(text), fontSize);
  label.size = size;
  label.color = look::kText;
  return o;
}

GameObject& makeButton(GameObject& parent, std::string name, std::string label, Vec2 size, Vec3 position) {
  GameObject& o = child(parent, std::move(name), position);
  o.addComponent<Button>().size = size;
  GameObject& face = child(o, "Image", {});
  auto& image = face.addComponent<Image>();
  image.size = size;
  image.raycastTarget = false;  // the button's own box is what takes the taps
  dressUp(image, look::kButtonPicture, look::kButton, look::kButtonRadius, look::kButtonLip);
  // The caption box covers the whole button. Its font is 45% of the height up to 40: a height of
  // 60 gives 27, and 100 would give 45 but is held at 40.
  GameObject& caption = makeLabel(o, "Text", std::move(label), size, std::min(size.y * 0.45f, 40.f));
  // Dereferenced unchecked because makeLabel() has just added the Text; the lines below replace
  // its plain label colour.
  auto& text = *caption.getComponent<Text>();
  text.color = look::kButtonText;
  text.bold = true;
  text.outline = true;
  return o;
}

GameObject& makeInputField(GameObject& parent, std::string name, std::string placeholder, Vec2 size, Vec3 position) {
  GameObject& o = child(parent, std::move(name), position);
  auto& field = o.addComponent<InputField>();
  field.size = size;
  field.placeholder = std::move(placeholder);
  // Half the height, capped at 36: a field 50 high gets 25, and from 72 up the size stays 36.
  field.fontSize = std::min(size.y * 0.5f, 36.f);
  return o;
}

GameObject& makeDropdown(GameObject& parent, std::string name, std::vector<std::string> options, Vec2 size, Vec3 position) {
  GameObject& o = child(parent, std::move(name), position);
  auto& dropdown = o.addComponent<Dropdown>();
  dropdown.size = size;
  dropdown.fontSize = std::min(size.y * 0.5f, 36.f);
  dropdown.setOptions(std::move(options));
  return o;
}

GameObject& makeScrollView(GameObject& parent, std::string name, Vec2 size, float contentHeight, Vec3 position) {
  GameObject& o = child(parent, std::move(name), position);
  auto& view = o.addComponent<ScrollView>();
  view.size = size;
  GameObject& content = child(o, "Content", {});
  auto& area = content.addComponent<UiElement>();
  // As wide as the view, so only the height can exceed it.
  area.size = {size.x, contentHeight};
  view.content = &content;
  // Comes last, when the view already has its size and its content.
  view.scrollToTop();
  return o;
}

}  // namespace mopo::ui

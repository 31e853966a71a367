/*
 * Builds menu widgets in layers: object makes a placed child, box, picture and label put an Image
 * or Text on one, and faceButton, captionButton and card combine these. The builders return
 * references, so callers can adjust the result or hang children on it.
 */
#include "scenes/MenuKit.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/ui/Anchor.h"
#include "engine/ui/Button.h"

namespace mopo::menukit {

GameObject& object(GameObject& parent, std::string name, Vec3 at) {
  GameObject& o = parent.scene().createObject(std::move(name), &parent);
  o.setLocalPosition(at);
  return o;
}

ui::Image& box(GameObject& o, Vec2 size, Color color, float radius, bool takesHits) {
  auto& image = o.addComponent<ui::Image>();
  image.size = size;
  image.color = color;
  image.cornerRadius = radius;
  image.raycastTarget = takesHits;
  return image;
}

ui::Image& picture(GameObject& parent, std::string name, const std::string& pic, Vec2 size, Vec3 at) {
  GameObject& o = object(parent, std::move(name), at);
  auto& image = o.addComponent<ui::Image>(pic);
  image.size = size;
  image.preserveAspect = true;
  image.raycastTarget = false;
  return image;
}

ui::Text& label(GameObject& parent, std::string name, std::string text, Vec2 size, float fontSize, Vec3 at,
                Color color, bool bold) {
  GameObject& o = object(parent, std::move(name), at);
  auto& t = o.addComponent<ui::Text>(std::move(text), fontSize);
  t.size = size;
  t.color = color;
  t.bold = bold;
  t.outline = bold;
  // Text takes no hits, so a caption does not stand between a tap and its button.
  t.raycastTarget = false;
  return t;
}

GameObject& faceButton(GameObject& parent, std::string name, Vec2 size, Vec3 at, Color face, Color lip,
                       float radius) {
  GameObject& o = object(parent, std::move(name), at);
  o.addComponent<ui::Button>().size = size;
  auto& image = box(o, size, face, radius);
  image.lip = lip;
  image.lipDepth = 6.f;
  return o;
}

GameObject& captionButton(GameObject& parent, std::string name, std::string caption, Vec2 size, Vec3 at,
                          Color face, Color lip, float fontSize) {
  GameObject& o = faceButton(parent, std::move(name), size, at, face, lip);
  // Without a positive fontSize the caption follows the height: 50 gives 21, while 100 would give
  // 42 and is held at 40.
  label(o, "Text", std::move(caption), size, fontSize > 0 ? fontSize : std::min(size.y * 0.42f, 40.f), {0, 2, 0});
  return o;
}

// Returns the inner face; the rim is its parent, so moving or anchoring the whole card means going
// through parent().
GameObject& card(GameObject& parent, std::string name, Vec2 size, Vec3 at, const std::string& title) {
  GameObject& rim = object(parent, name + "rim", at);
  box(rim, {size.x + 8, size.y + 8}, kCardEdge, 30, true);
  // The offset counts twice because the fitted area is centred: a 1180 by 640 card at (0, -10)
  // asks for 1220 by 700, including a margin of 20 a side.
  ui::fitToScreen(rim, {size.x + 40 + 2 * std::fabs(at.x), size.y + 40 + 2 * std::fabs(at.y)});
  GameObject& c = object(rim, std::move(name), {});
  box(c, size, kCard, 26);
  if (!title.empty()) label(c, "title", title, {size.x - 40, 60}, 40, {0, size.y / 2 - 42, 0}, kGold);
  return c;
}

GameObject& pin(GameObject& o, Vec2 point, Vec2 at) {
  o.setLocalPosition({at.x, at.y, 0});
  ui::anchorTo(o, point);
  return o;
}

}  // namespace mopo::menukit

#include "scenes/ride/RideHints.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Anchor.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/tracks/tutorialgame.h"
#include "scenes/SceneKit.h"

namespace mopo {
namespace {

using kit::object;

struct Hint {
  const char* name;
  const char* title;
  const char* text;
  Vec2 anchor;  // the screen corner or edge it stands from
  Vec3 at;
  Vec2 tallAnchor;  // held upright
  Vec2 tallAt;
};

// Children 0, 1 and 2 in that order. The throttle's bubble stands over its pedal, in the open space
// ahead of the bike; the brake's lies on the ground beside its pedal, under the bike, and moves over
// its pedal when the screen is held upright; the wheelie's sits under the start lights.
constexpr Hint kHints[] = {
    {"hintthrottle", "THROTTLE", "Hold the right pedal\n(Right or Up key): the front lifts.\nEase off to hold a wheelie.",
     {0.5f, -0.5f}, {-180, 370, 0}, {0.5f, -0.5f}, {-180, 370}},
    {"hintbrake", "BRAKE", "Hold the left pedal\n(Left or Down key) to slow\nand bring the front down.",
     {-0.5f, -0.5f}, {450, 80, 0}, {-0.5f, -0.5f}, {180, 370}},
    {"hintwheelie", "WHEELIE", "Ride on the rear wheel only:\nevery metre of it counts\ntoward the medals.",
     {0, 0.5f}, {0, -300, 0}, {0, 0.5f}, {0, -410}},
};

void buildHint(Scene& scene, GameObject& holder, const Hint& h) {
  GameObject& bubble = object(scene, h.name, h.at, &holder);
  ui::anchorTo(bubble, h.anchor);
  ui::placeWhenTall(bubble, h.tallAnchor, h.tallAt);
  auto& back = bubble.addComponent<ui::Image>();
  back.size = {340, 130};
  back.color = Color::rgb(0x14213D, 0.86f);
  back.cornerRadius = 28;
  back.raycastTarget = false;  // the pedals under it stay pressable
  auto& title = object(scene, "title", {0, 42, 0}, &bubble).addComponent<ui::Text>(h.title, 26.f);
  title.size = {320, 34};
  title.bold = true;
  title.outline = true;
  title.color = Color::rgb(0xFFC531);
  title.raycastTarget = false;
  auto& text = object(scene, "text", {0, -16, 0}, &bubble).addComponent<ui::Text>(h.text, 20.f);
  text.size = {326, 80};
  text.outline = true;
  text.raycastTarget = false;
  bubble.setActive(false);
}

}  // namespace

GameObject& buildRideHints(Scene& scene, GameObject& canvas) {
  GameObject& holder = object(scene, "tutorialgame", {}, &canvas);
  for (const Hint& h : kHints) buildHint(scene, holder, h);
  holder.addComponent<tutorialgame>();
  return holder;
}

}  // namespace mopo

#pragma once
// The menus' look, for scenes whose panels sit over a world: colours, rounded boxes, bold labels,
// pressable face buttons with a lip, titled cards that shrink to fit the screen, and pins to the
// screen's edges and corners.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace mopo::menukit {

inline constexpr Color kInk = Color::rgb(0x2D2A4A);
inline constexpr Color kCard = Color::rgb(0x1B2150, 0.94f);
inline constexpr Color kCardEdge = Color::rgb(0x3A4183);
inline constexpr Color kRow = Color::rgb(0x2A3170);
inline constexpr Color kGreen = Color::rgb(0x5FC23E);
inline constexpr Color kGreenLip = Color::rgb(0x2F8F3D);
inline constexpr Color kOrange = Color::rgb(0xFF8D3A);
inline constexpr Color kOrangeLip = Color::rgb(0xD9621C);
inline constexpr Color kBlue = Color::rgb(0x3F8CFF);
inline constexpr Color kBlueLip = Color::rgb(0x2A5BC4);
inline constexpr Color kRed = Color::rgb(0xF0504F);
inline constexpr Color kRedLip = Color::rgb(0xB93343);
inline constexpr Color kGold = Color::rgb(0xFFC531);
inline constexpr Color kSlot = Color::rgb(0xE9F3FF);
inline constexpr Color kSlotLip = Color::rgb(0x8E9BB0);
inline constexpr Color kSoft = Color::rgb(0xC8D2DE);
inline constexpr Color kWhite{1, 1, 1, 1};

GameObject& object(GameObject& parent, std::string name, Vec3 at);
ui::Image& box(GameObject& o, Vec2 size, Color color, float radius, bool takesHits = false);
ui::Image& picture(GameObject& parent, std::string name, const std::string& pic, Vec2 size, Vec3 at);
ui::Text& label(GameObject& parent, std::string name, std::string text, Vec2 size, float fontSize, Vec3 at,
                Color color = kWhite, bool bold = true);
// A Button with its face on the same object, so the face takes the button's tints.
GameObject& faceButton(GameObject& parent, std::string name, Vec2 size, Vec3 at, Color face, Color lip,
                       float radius = 18.f);
// A face button with a bold caption on child "Text".
GameObject& captionButton(GameObject& parent, std::string name, std::string caption, Vec2 size, Vec3 at,
                          Color face, Color lip, float fontSize = 0);
// A rounded card with a lighter rim and a gold title, shrunk whole on screens too small for it.
GameObject& card(GameObject& parent, std::string name, Vec2 size, Vec3 at, const std::string& title);
// Pins an object to a point of the screen (a corner, an edge's middle): `at` counts from there.
GameObject& pin(GameObject& o, Vec2 point, Vec2 at);

}  // namespace mopo::menukit

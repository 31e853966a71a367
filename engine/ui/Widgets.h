#pragma once
// Builders for the default look: a canvas, rounded translucent panels, bold buttons with a lip, labels,
// fields, drop-downs and scroll views. Each returns the new object, placed at a local position under
// its parent. Panels and buttons use the art library's "panel" and "button" pictures when it has them.
#include <string>
#include <vector>

#include "engine/core/Scene.h"

namespace mopo::ui {

class Button;
class Dropdown;
class Image;
class InputField;
class ScrollView;
class Text;

GameObject& makeCanvas(Scene& scene, std::string name = "Canvas", int order = 0);
GameObject& makePanel(GameObject& parent, std::string name, Vec2 size, Vec3 position = {});
GameObject& makeLabel(GameObject& parent, std::string name, std::string text, Vec2 size, float fontSize = 32.f,
                      Vec3 position = {});
// A Button with an "Image" child (its face) and a "Text" child (its label).
GameObject& makeButton(GameObject& parent, std::string name, std::string label, Vec2 size, Vec3 position = {});
GameObject& makeInputField(GameObject& parent, std::string name, std::string placeholder, Vec2 size,
                           Vec3 position = {});
GameObject& makeDropdown(GameObject& parent, std::string name, std::vector<std::string> options, Vec2 size,
                         Vec3 position = {});
// A ScrollView with a "Content" child of the given height, scrolled to its top.
GameObject& makeScrollView(GameObject& parent, std::string name, Vec2 size, float contentHeight, Vec3 position = {});

// Whether the engine's picture source has a picture of this name.
bool hasPicture(Scene& scene, std::string_view name);

}  // namespace mopo::ui

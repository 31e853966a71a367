#pragma once
// The default look of the UI: rounded translucent panels, bold bright buttons with a darker lip, and the
// shapes drawn when the art library has no picture for a widget.
#include "engine/render/DrawContext.h"

namespace mopo::ui::look {

inline constexpr Color kPanel = Color::rgb(0x14213D, 0.82f);
inline constexpr Color kPanelEdge = Color::rgb(0xFFFFFF, 0.10f);
inline constexpr Color kButton = Color::rgb(0xFFB020);
inline constexpr Color kButtonLip = Color::rgb(0xB86E00);
inline constexpr Color kButtonText = Color::rgb(0xFFFFFF);
inline constexpr Color kText = Color::rgb(0xFFFFFF);
inline constexpr Color kField = Color::rgb(0xFFFFFF, 0.92f);
inline constexpr Color kFieldText = Color::rgb(0x1B1B2F);
inline constexpr Color kPlaceholder = Color::rgb(0x1B1B2F, 0.45f);
inline constexpr Color kSelection = Color::rgb(0x3D8BFF, 0.40f);
inline constexpr Color kCaret = Color::rgb(0x1B1B2F);
inline constexpr Color kHighlight = Color::rgb(0x3D8BFF, 0.85f);
inline constexpr Color kPressedTint{0.78f, 0.78f, 0.78f, 1.f};
inline constexpr Color kDisabledTint{0.55f, 0.55f, 0.55f, 0.6f};
inline constexpr float kPanelRadius = 24.f;
inline constexpr float kButtonRadius = 18.f;
inline constexpr float kButtonLipDepth = 6.f;

// Pictures the art library may provide for the default look.
inline constexpr const char* kPanelPicture = "panel";
inline constexpr const char* kButtonPicture = "button";

// A box of `size` centred on the transform's origin with corners rounded by `radius`: drawn in one piece
// where the context can, else built from strips that never overlap so translucent colours stay even.
void fillRoundedRect(DrawContext& context, const Affine& transform, Vec2 size, float radius, Color color);

// The transform moved by an offset in its own space.
Affine offset(const Affine& transform, Vec2 by);

}  // namespace mopo::ui::look

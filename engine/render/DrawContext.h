#pragma once
// The drawing contract between presentation components and the renderer back-ends.
//
// A component that shows something implements Drawable and returns itself from Component::asDrawable().
// Each frame the renderer collects the live drawables of the scene, sorts them by pass, then by sorting
// order, then by creation order, and calls draw() with a context whose coordinates depend on the pass:
//   - World: world units (metres), y up; the camera maps them to the screen.
//   - Ui:    canvas units, origin at the screen centre, y up; the shorter side of the window is 720
//            units (CanvasMapping).
// Headless runs use a context that draws nothing, so the same code runs everywhere.
#include <algorithm>
#include <string_view>

#include "engine/core/Math.h"

namespace mopo {

// A picture of the vector art library, resolved from its name once at start.
struct PictureId {
  int index = -1;
  bool valid() const { return index >= 0; }
  bool operator==(const PictureId&) const = default;
};

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;  // x, y: the lower-left corner, in the pass's units
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

enum class DrawPass { World, Ui };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
  float size = 32;  // font size in the pass's units (canvas units for the UI, world units in the world)
  Color color{1, 1, 1, 1};
  HAlign align = HAlign::Center;
  VAlign valign = VAlign::Middle;
  bool bold = false;
  bool outline = false;  // a dark outline that keeps labels readable over busy backgrounds
};

// How the canvas sits in a window of any size. Canvas units are scaled by the window's shorter side,
// which always spans 720 units, so text and buttons keep their size on a phone held either way; the
// longer side spans as many units as the window's aspect gives (1280 at 16:9, 1680 at 21:9). Layout
// reaches the edges through anchors (ui::Anchor), never by assuming the 1280x720 reference.
// Pixels have y down with the origin at the top-left; canvas units have y up with the origin at the centre.
struct CanvasMapping {
  static constexpr float kReferenceWidth = 1280.f;
  static constexpr float kReferenceHeight = 720.f;
  static constexpr float kShortSide = 720.f;
  float scale = 1.f;  // pixels per canvas unit
  Vec2 centre{640.f, 360.f};  // window pixel of the canvas origin
  Vec2 size{kReferenceWidth, kReferenceHeight};  // the canvas units the window shows

  static CanvasMapping fit(int pixelWidth, int pixelHeight) {
    CanvasMapping m;
    const float w = static_cast<float>(std::max(pixelWidth, 1)), h = static_cast<float>(std::max(pixelHeight, 1));
    m.scale = std::min(w, h) / kShortSide;
    m.centre = {w * 0.5f, h * 0.5f};
    m.size = {w / m.scale, h / m.scale};
    return m;
  }
  Vec2 toPixels(Vec2 canvas) const { return {centre.x + canvas.x * scale, centre.y - canvas.y * scale}; }
  Vec2 toCanvas(Vec2 pixels) const { return {(pixels.x - centre.x) / scale, (centre.y - pixels.y) / scale}; }
};

class DrawContext {
 public:
  virtual ~DrawContext() = default;

  virtual DrawPass pass() const = 0;
  // Resolves a picture by name; an invalid id (and one warning) when there is none. For start-up.
  virtual PictureId picture(std::string_view name) = 0;
  // The picture's design size (width / height ratio is what matters).
  virtual Vec2 pictureSize(PictureId id) const = 0;

  // The picture fills a box of `size` centred on the transform's origin, in the transform's space.
  // `fill` below 1 shows only the left part of it (a horizontal fill amount).
  virtual void drawPicture(PictureId id, const Affine& transform, Vec2 size, Color tint, float fill = 1.f,
                           bool flipX = false, bool flipY = false) = 0;
  // A picture that will be drawn like that some time (the next of a sign's pictures): contexts that
  // keep pictures may make it ahead. Draws nothing.
  virtual void expectPicture(PictureId /*id*/, const Affine& /*transform*/, Vec2 /*size*/) {}
  virtual void fillRect(const Affine& transform, Vec2 size, Color color) = 0;
  // A box of `size` with corners rounded by `radius`, in one piece with smooth corners. False when the
  // context cannot draw one itself; the caller then builds it from rectangles.
  virtual bool fillRoundedRect(const Affine& /*transform*/, Vec2 /*size*/, float /*radius*/, Color /*color*/) {
    return false;
  }
  // Text laid out inside a box of `box` centred on the transform's origin; "\n" breaks lines.
  virtual void drawText(std::string_view text, const Affine& transform, Vec2 box, const TextStyle& style) = 0;
  virtual Vec2 measureText(std::string_view text, const TextStyle& style) = 0;

  // Clipping to a rectangle of the current pass (scroll views); clips nest.
  virtual void pushClip(const Rect& rect) = 0;
  virtual void popClip() = 0;
};

class Drawable {
 public:
  virtual ~Drawable() = default;
  virtual DrawPass drawPass() const = 0;
  virtual int sortingOrder() const { return 0; }
  virtual void draw(DrawContext& context) = 0;
};

}  // namespace mopo

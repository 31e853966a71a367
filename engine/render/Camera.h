#pragma once
// An orthographic 2D camera. It looks at its object's world position (x, y); orthographicSize is half
// the visible height in world units and the width follows the screen's aspect. On a screen narrower
// than minAspect (a portrait phone) the view keeps the width that minAspect would give and grows
// taller instead, so what lies ahead of a followed object stays in view at any aspect.
//
// Coordinates: viewport (0,0) is the lower-left corner of the screen and (1,1) the upper-right; screen
// pixels have their origin at the top-left with y down, as SDL reports the mouse.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Screen.h"

namespace mopo {

// How world units map to the pixels of one screen for one camera pose.
struct WorldMapping {
  Vec2 eye;                // world point at the screen centre
  float pixelsPerUnit = 1;
  Vec2 centre;             // pixel of the screen centre

  static WorldMapping of(Vec2 eye, float orthographicSize, Screen screen);
  Vec2 toPixels(Vec2 world) const { return {centre.x + (world.x - eye.x) * pixelsPerUnit, centre.y - (world.y - eye.y) * pixelsPerUnit}; }
  Vec2 toWorld(Vec2 pixels) const { return {eye.x + (pixels.x - centre.x) / pixelsPerUnit, eye.y - (pixels.y - centre.y) / pixelsPerUnit}; }
};

class Camera : public Component {
  MOPO_COMPONENT(Camera)
 public:
  float orthographicSize = 5.f;
  Color backgroundColor = Color::rgb(0x314D79);
  float minAspect = 0.f;      // width / height below which the view stops narrowing; 0: never
  float tallMinAspect = 0.f;  // the same on screens taller than wide; 0: minAspect there too
  Vec2 tallShift;             // world units the view's centre moves on screens taller than wide (framing)
  // Set by the scene on the camera the world is drawn through; a scene without one uses its first camera.
  bool isMain = false;

  // Half the visible height in world units on a screen: orthographicSize, grown on narrow screens.
  float viewHalfHeight(Screen screen) const;

  Vec2 position() const;
  // The world point at the centre of the screen: the position, moved by tallShift on tall screens.
  Vec2 eye(Screen screen) const;
  // The screen the renderer last reported through the engine's services (1280x720 when there is none).
  Screen screen() const;
  WorldMapping mapping() const { return mapping(screen()); }
  WorldMapping mapping(Screen screen) const { return WorldMapping::of(eye(screen), viewHalfHeight(screen), screen); }

  Vec2 viewportToWorld(Vec2 viewport) const;
  Vec2 worldToViewport(Vec2 world) const;
  Vec2 screenToWorld(Vec2 pixels) const { return mapping().toWorld(pixels); }
  Vec2 worldToScreen(Vec2 world) const { return mapping().toPixels(world); }
  // Half the visible width and height in world units.
  float halfWidth() const { return halfHeight() * screen().aspect(); }
  float halfHeight() const { return viewHalfHeight(screen()); }
};

}  // namespace mopo

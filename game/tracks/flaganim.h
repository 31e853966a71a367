#pragma once
// A flag that flips through its pictures on a sprite: a new one every `vaihtonumero` + 1 physics
// steps, in the order 1, 2, 0, 1, 2, 0 ... with picture 2 held for two periods.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/DrawContext.h"

namespace mopo {

class SpriteRenderer;

class flaganim : public Component {
  MOPO_COMPONENT(flaganim)
 public:
  std::vector<std::string> kuvat;  // scene value: the pictures, by name
  float mytimer = 0;               // steps counted
  int numeromenossa = 0;           // index of the picture shown
  int vaihtonumero = 200;          // steps per picture

  void start() override;
  void fixedUpdate() override;

 private:
  void show(int index);
  void resolve();

  Ref<SpriteRenderer> sprite_;
  // The pictures resolved once at start, so a change costs no lookup.
  std::vector<std::pair<PictureId, Vec2>> resolved_;
  std::vector<std::string> resolvedNames_;
};

}  // namespace mopo

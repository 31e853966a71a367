#include "game/ride/DirtSplatterEff.h"

#include "engine/core/Engine.h"
#include "engine/core/RefFields.h"
#include "engine/core/Scene.h"
#include "engine/fx/ParticleSystem.h"

namespace mopo {

const TypeInfo& DirtSplatterEff::staticType() {
  static const TypeInfo t =
      TypeBuilder<DirtSplatterEff>("DirtSplatterEff")
          .readonly("_hit", [](const DirtSplatterEff& d) { return Value(d._hit.has_value()); })
          .readonly("_hitPoint", [](const DirtSplatterEff& d) { return Value(d._hit ? d._hit->point : Vec2{}); })
          .readonly("_lineCast", [](const DirtSplatterEff& d) {
            return Value(refName(d._lineCast));
          })
          .readonly("emitting", [](const DirtSplatterEff& d) { return Value(d._dirtParts && d._dirtParts->isEmitting()); })
          .build();
  return t;
}

void DirtSplatterEff::update() {
  // The spray is all the test feeds; an unseen game spares the line cast.
  if (!_lineCast || scene().engine().unseen()) return;
  const Vec2 from = _lineCast->position().xy();
  _hit = scene().physics().lineCast(from, from + Vec2{0, -5});
  if (!_dirtParts) return;
  if (!_hit || _hit->isTrigger) {
    _dirtParts->stop();
  } else if (!_dirtParts->isEmitting()) {
    // Restarting a spray that is already going would reset its emission every frame.
    _dirtParts->play();
  }
}

}  // namespace mopo

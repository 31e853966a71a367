#pragma once
// Sprays dirt while the ground is close under a point of the bike (a 5 m line cast straight down).
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsWorld.h"

namespace mopo {

class ParticleSystem;

class DirtSplatterEff : public Component {
  MOPO_COMPONENT(DirtSplatterEff)
 public:
  Ref<ParticleSystem> _dirtParts;  // scene value: the spray
  Ref<GameObject> _lineCast;       // scene value: the point whose ground distance is tested
  std::optional<LineCastHit> _hit; // the last test's result

  void update() override;
};

}  // namespace mopo

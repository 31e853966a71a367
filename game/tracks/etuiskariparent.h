#pragma once
// The front fork: a child of the bike's body that would stay where the axle sits at rest, so every
// frame it moves onto the front wheel and rides the suspension with it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

class GameObject;

class etuiskariparent : public Component {
  MOPO_COMPONENT(etuiskariparent)
 public:
  Ref<GameObject> eturengas;  // scene value: the front wheel

  void update() override;
};

}  // namespace mopo

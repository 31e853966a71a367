#pragma once
// Keeps a part's local x axis pointing away from a target.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

class GameObject;

class RearLookAt : public Component {
  MOPO_COMPONENT(RearLookAt)
 public:
  Ref<GameObject> target;  // scene value

  void update() override;
};

}  // namespace mopo

#pragma once
// Keeps its object on a bike: exactly on it, or above and behind it for a name label (isname 1).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

class GameObject;

class seuraamopoa : public Component {
  MOPO_COMPONENT(seuraamopoa)
 public:
  int ready = 0;         // 1 once there is a bike to follow
  Ref<GameObject> mopo;  // the bike followed
  int isname = 0;        // scene value: 1 for a name label, 0 to sit exactly on the bike

  void start() override;
  void update() override;
};

}  // namespace mopo

#pragma once
// A tap filter for the UI elements of its object: a tap may hit them only while the object is active in
// the scene hierarchy. It is put on the elements as soon as the component joins its object, so it holds
// for objects that start out inactive (and so never run start).
#include "engine/core/Component.h"

namespace mopo {

namespace ui {
class UiElement;
}

class IgnoreUiRaycastWhenInactive : public Component {
  MOPO_COMPONENT(IgnoreUiRaycastWhenInactive)
 public:
  // The toolkit's question: may a tap at this point hit the element? The point is not used.
  bool IsRaycastLocationValid() const;

  void onAttach() override;
  void start() override;

 private:
  void filterElements();
};

}  // namespace mopo

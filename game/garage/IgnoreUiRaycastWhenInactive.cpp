#include "game/garage/IgnoreUiRaycastWhenInactive.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UiElement.h"

namespace mopo {

const TypeInfo& IgnoreUiRaycastWhenInactive::staticType() {
  static const TypeInfo t = TypeBuilder<IgnoreUiRaycastWhenInactive>("IgnoreUiRaycastWhenInactive").build();
  return t;
}

bool IgnoreUiRaycastWhenInactive::IsRaycastLocationValid() const { return gameObject().activeInHierarchy(); }

void IgnoreUiRaycastWhenInactive::onAttach() { filterElements(); }

// Again at start, for elements added to the object after this component.
void IgnoreUiRaycastWhenInactive::start() { filterElements(); }

void IgnoreUiRaycastWhenInactive::filterElements() {
  Ref<IgnoreUiRaycastWhenInactive> self(this);
  for (ui::UiElement* element : gameObject().getComponents<ui::UiElement>()) {
    element->hitFilter = [self](Vec2) {
      // Removed with its object or on its own: the filter stops filtering.
      const IgnoreUiRaycastWhenInactive* f = self.get();
      return !f || f->removed() || f->IsRaycastLocationValid();
    };
  }
}

}  // namespace mopo

#pragma once
// Garage panels are shown and hidden by moving them, never by switching them off, so the components on a
// hidden panel keep running and can still be found by name.
#include "engine/core/GameObject.h"

namespace mopo {

inline constexpr Vec3 kPanelShown{0, 0, 0};
inline constexpr Vec3 kPanelHidden{9990, 9990, 0};

inline void showPanel(GameObject& panel) { panel.setLocalPosition(kPanelShown); }
inline void hidePanel(GameObject& panel) { panel.setLocalPosition(kPanelHidden); }

}  // namespace mopo

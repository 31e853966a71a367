/*
 * Restacks an object's live children in a column, centred on its own origin, in the frames where
 * those children or their order differ from the last layout.
 */
#include "scenes/lobby/RowStack.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiElement.h"

namespace mopo {

const TypeInfo& RowStack::staticType() {
  static const TypeInfo t = TypeBuilder<RowStack>("RowStack").field("step", &RowStack::step).build();
  return t;
}

void RowStack::lateUpdate() {
  std::vector<GameObject*> rows;
  for (const auto& c : gameObject().children())
    if (!c->removed()) rows.push_back(c.get());
  const auto same = [](GameObject* row, const Ref<GameObject>& was) { return was.get() == row; };
  // The flag forces one layout even with no children, so an empty list still gets minHeight.
  if (!first_ && std::equal(rows.begin(), rows.end(), laidOut_.begin(), laidOut_.end(), same)) return;
  first_ = false;
  laidOut_.assign(rows.begin(), rows.end());
  const float height = std::max(minHeight, step * static_cast<float>(rows.size()));
  auto* area = gameObject().getComponent<ui::UiElement>();
  if (area) area->size.y = height;
  // With step 120 and minHeight 0, three rows make a height of 360 and stand at y 120, 0 and -120.
  for (std::size_t i = 0; i < rows.size(); ++i)
    rows[i]->setLocalPosition({0, height / 2 - step * (static_cast<float>(i) + 0.5f), 0});
  // A list that changed length starts again from its top.
  if (GameObject* view = gameObject().parent())
    if (auto* scroll = view->getComponent<ui::ScrollView>()) scroll->scrollToTop();
}

}  // namespace mopo

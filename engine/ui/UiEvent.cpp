#include "engine/ui/UiEvent.h"

#include "engine/core/Log.h"

namespace mopo::ui {

void UiEvent::clear() {
  bindings_.clear();
  listeners_.clear();
}

void UiEvent::fire(const Arg& value) const {
  // Copies: an operation may rebind this very event (a menu that rebuilds its buttons).
  std::vector<Binding> bindings = bindings_;
  std::vector<Listener> listeners = listeners_;
  for (const Binding& b : bindings) {
    GameObject* target = b.target.get();
    if (!target) {
      log::warning("ui event: the target of " + b.operation.str() + " is gone");
      continue;
    }
    target->send(b.operation, std::holds_alternative<std::monostate>(b.arg) ? value : b.arg);
  }
  for (const Listener& l : listeners) l(value);
}

}  // namespace mopo::ui

/*
 * Checks a binding against the target's type when it is made, and sends the stored operations,
 * then calls the listeners, when the event fires.
 */
#include "engine/ui/UiEvent.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace mopo::ui {

bool UiEvent::bindChecked(GameObject& target, const TypeInfo& type, const Operation* op, Arg arg,
                          bool targetHasType) {
  std::string fault;
  if (!op)
    fault = "ui binding on " + target.name() + ": the member is not an operation of " + type.name();
  else if (!targetHasType)
    fault = "ui binding " + op->name.str() + ": " + target.name() + " has no " + type.name();
  else if (!std::holds_alternative<std::monostate>(arg) && !convertArg(arg, op->kind))
    fault = "ui binding " + op->name.str() + " on " + target.name() + " cannot take " + describe(arg);
  // A known operation is bound even when a fault was found, so firing still tries it.
  if (op) bind(target, op->name, std::move(arg));
  if (fault.empty()) return true;
  log::error(fault);
  // Comes after the log line because it moves the text away.
  target.scene().lookups().fault(std::move(fault));
  return false;
}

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
    // If a drop-down fires 2, a binding with an empty argument sends 2 and one holding 5 still
    // sends 5.
    target->send(b.operation, std::holds_alternative<std::monostate>(b.arg) ? value : b.arg);
  }
  for (const Listener& l : listeners) l(value);
}

}  // namespace mopo::ui

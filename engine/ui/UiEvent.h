#pragma once
// A UI event (a button's click, a field's submit, a drop-down's new value): a list of bindings, each an
// operation sent by name to a target object, plus code listeners. Events that carry a value (the
// drop-down's index, the field's text) hand it to every binding whose own argument is empty.
#include <functional>
#include <type_traits>
#include <vector>

#include "engine/core/GameObject.h"

namespace mopo::ui {

struct Binding {
  Ref<GameObject> target;
  Name operation;
  Arg arg;  // empty: the event's own value, if it has one
};

class UiEvent {
 public:
  using Listener = std::function<void(const Arg&)>;

  // By name, for scripts and tests; scene code binds with the typed ui::bind below.
  void bind(GameObject& target, Name operation, Arg arg = {}) { bindings_.push_back({&target, operation, std::move(arg)}); }
  // The checked half of ui::bind: reports a missing operation, a target without the component or an
  // argument the operation cannot take, and binds by name whenever the operation is known.
  bool bindChecked(GameObject& target, const TypeInfo& type, const Operation* op, Arg arg,
                   bool targetHasType);
  void listen(Listener listener) { listeners_.push_back(std::move(listener)); }
  void clear();
  const std::vector<Binding>& bindings() const { return bindings_; }
  bool empty() const { return bindings_.empty() && listeners_.empty(); }

  // Runs every binding through GameObject::send, then the listeners. A target that is gone or an
  // operation nobody has only logs a warning.
  void fire(const Arg& value = {}) const;

 private:
  std::vector<Binding> bindings_;
  std::vector<Listener> listeners_;
};

// Binds an event to a member operation of the component type T on `target`: a misspelt or missing member
// fails to compile, and the binding still holds the operation's name, so scripts, inspection and presses
// by name work as before. A member T does not register, or a target without a T, is reported at once
// (an error line and a fault in the scene's lookups) instead of as a warning when the button is pressed.
template <class T, class F>
bool bind(UiEvent& event, GameObject& target, F T::*operation, Arg arg = {}) {
  static_assert(std::is_function_v<F>, "ui::bind takes a member function");
  const TypeInfo& type = T::staticType();
  return event.bindChecked(target, type, type.operationFor(operation), std::move(arg),
                           target.getComponent<T>() != nullptr);
}

}  // namespace mopo::ui

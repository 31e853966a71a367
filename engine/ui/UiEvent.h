#pragma once
// A UI event (a button's click, a field's submit, a drop-down's new value): a list of bindings, each an
// operation sent by name to a target object, plus code listeners. Events that carry a value (the
// drop-down's index, the field's text) hand it to every binding whose own argument is empty.
#include <functional>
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

  void bind(GameObject& target, Name operation, Arg arg = {}) { bindings_.push_back({&target, operation, std::move(arg)}); }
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

}  // namespace mopo::ui

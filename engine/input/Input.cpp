/*
 * Turns key changes that can arrive at any moment into answers that stay fixed for a whole frame.
 * Each feed ends in setSlot or releaseAll, which change the live flag and note that an edge was
 * seen. beginFrame then latches those notes into the key states, derives the actions from the keys
 * and the axes from the actions, in that order, because each stage reads the one before. The
 * queries read only latched values, so a key set in mid-frame shows up after the next beginFrame.
 */
#include "engine/input/Input.h"

#include <string>

#include <SDL2/SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"

namespace mopo {

Input::Input() {
  bindings_[index(Action::Throttle)] = {SDLK_RIGHT, SDLK_UP, SDLK_d, SDLK_w};
  bindings_[index(Action::Brake)] = {SDLK_LEFT, SDLK_DOWN, SDLK_a, SDLK_s};
  bindings_[index(Action::Pause)] = {SDLK_ESCAPE};
  bindings_[index(Action::Fullscreen)] = {SDLK_F11};
  // Must stay the first axis added: verticalId() returns index 0 without looking the name up.
  axes_.push_back({Name("Vertical"), Action::Throttle, Action::Brake, AxisSettings{}, 0.f, 0.f});
}

Input::~Input() = default;

void Input::attach(Engine& engine) {
  engine.services().provide<Input>(this);
  // The hook captures this, so it needs a way to tell that the object is gone. alive_ is destroyed
  // with the Input, which makes the weak pointer expire.
  std::weak_ptr<char> alive = alive_;
  engine.addInputHook([this, alive, &engine] {
    if (!alive.expired()) beginFrame(engine.time().deltaTime);
  });
}

void Input::beginFrame(float deltaTime) {
  for (auto& [slot, k] : keys_) {
    // A tap leaves downSeen and upSeen set with down false. This frame then reads held and
    // pressed, the release is held back in tapUp, and the next frame reads released alone.
    const bool tap = k.downSeen && !k.down;  // down and up again since the last frame began
    k.held = k.down || tap;
    k.pressed = k.downSeen;
    // A held key that goes up and down again between frames ends down, so it is no tap: it reads
    // held, pressed and released in the same frame.
    k.released = (k.upSeen && !tap) || k.tapUp;
    // Written only after released has read it, or the release owed from the previous frame would
    // be lost.
    k.tapUp = tap;
    k.downSeen = k.upSeen = false;
  }
  updateActions();
  for (AxisState& a : axes_) updateAxis(a, actions_, deltaTime);
}

void Input::updateActions() {
  for (int a = 0; a < kActionCount; ++a) {
    // Starts from all false, so an action with no bindings reads as idle. Keys that were never fed
    // have no state and are passed over.
    ActionState s;
    for (KeyCode key : bindings_[a]) {
      if (const KeyState* k = state(slot(key))) {
        s.held |= k->held;
        s.pressed |= k->pressed;
        s.released |= k->released;
      }
    }
    actions_[a] = s;
  }
}

void Input::updateAxis(AxisState& axis, const ActionState* actions, float deltaTime) {
  float up = actions[index(axis.positive)].held ? 1.f : 0.f;
  float down = actions[index(axis.negative)].held ? 1.f : 0.f;
  axis.raw = up - down;
  // raw is already updated here, so rawValue follows the keys even while time stands still; only
  // the smoothed value waits.
  if (deltaTime <= 0.f) return;
  if (axis.raw == 0.f) {
    axis.value = moveTowards(axis.value, 0.f, axis.settings.gravity * deltaTime);
    return;
  }
  // The product is negative only when the signs differ. With value 0.6, raw -1, sensitivity 3 and
  // a delta of 0.1, snapping moves the value from 0 to -0.3; without it the value only comes down
  // to 0.3.
  if (axis.settings.snap && axis.value * axis.raw < 0.f) axis.value = 0.f;
  axis.value = moveTowards(axis.value, axis.raw, axis.settings.sensitivity * deltaTime);
}

bool Input::handle(const InputEvent& event) {
  switch (event.type) {
    case InputEvent::Type::KeyDown:
    case InputEvent::Type::KeyUp: {
      if (event.repeat) return true;  // held keys already count; repeats must not press again
      bool down = event.type == InputEvent::Type::KeyDown;
      // One physical key fills two slots, so it can be queried by key code or by scan code. Either
      // code may be unknown, and that slot is then left alone.
      if (event.key != SDLK_UNKNOWN) setKey(event.key, down);
      if (event.scan.value != SDL_SCANCODE_UNKNOWN) setKey(event.scan, down);
      return true;
    }
    case InputEvent::Type::FocusLost:
      // The key-up would go to another window: without this the throttle could stick on.
      releaseAll();
      return true;
    case InputEvent::Type::EnterBackground:
      background_ = true;
      releaseAll();
      return true;
    case InputEvent::Type::EnterForeground:
      background_ = false;
      return true;
    default: return false;
  }
}

void Input::setKey(KeyCode key, bool down) { setSlot(slot(key), down); }

void Input::setKey(ScanCode key, bool down) { setSlot(slot(key), down); }

void Input::setSlot(std::uint32_t slot, bool down) {
  // Creates the entry on a key's first use, with everything up.
  KeyState& k = keys_[slot];
  // Only a real change counts as an edge: a second down without an up between them gives no new
  // press.
  if (down == k.down) return;
  k.down = down;
  (down ? k.downSeen : k.upSeen) = true;
}

void Input::releaseAll() {
  for (auto& [slot, k] : keys_) {
    // Keys already up are skipped so that they don't report a release. The others go through the
    // next beginFrame like an ordinary key-up.
    if (!k.down) continue;
    k.down = false;
    k.upSeen = true;
  }
}

// Looks up without inserting; null means the key has never been fed, which callers treat as up.
const Input::KeyState* Input::state(std::uint32_t slot) const {
  auto it = keys_.find(slot);
  return it == keys_.end() ? nullptr : &it->second;
}

bool Input::held(KeyCode key) const {
  const KeyState* k = state(slot(key));
  return k && k->held;
}
bool Input::pressed(KeyCode key) const {
  const KeyState* k = state(slot(key));
  return k && k->pressed;
}
bool Input::released(KeyCode key) const {
  const KeyState* k = state(slot(key));
  return k && k->released;
}
bool Input::held(ScanCode key) const {
  const KeyState* k = state(slot(key));
  return k && k->held;
}
bool Input::pressed(ScanCode key) const {
  const KeyState* k = state(slot(key));
  return k && k->pressed;
}
bool Input::released(ScanCode key) const {
  const KeyState* k = state(slot(key));
  return k && k->released;
}

// Binding a key twice has no effect. A change of bindings reaches the action's state at the next
// beginFrame, since actions_ is not recomputed here.
void Input::bind(Action action, KeyCode key) {
  auto& keys = bindings_[index(action)];
  for (KeyCode k : keys)
    if (k == key) return;
  keys.push_back(key);
}

void Input::clearBindings(Action action) { bindings_[index(action)].clear(); }

AxisId Input::axis(Name name) const {
  AxisId id = findAxis(name);
  if (!id.valid()) log::warning("no input axis named " + name.str());
  return id;
}

AxisId Input::findAxis(Name name) const {
  for (std::size_t i = 0; i < axes_.size(); ++i)
    if (axes_[i].name == name) return {static_cast<int>(i)};
  return {};
}

float Input::value(AxisId axis) const {
  // An id that is invalid or past the end reads 0 rather than indexing the table.
  return axis.valid() && axis.index < static_cast<int>(axes_.size()) ? axes_[static_cast<std::size_t>(axis.index)].value : 0.f;
}

float Input::rawValue(AxisId axis) const {
  return axis.valid() && axis.index < static_cast<int>(axes_.size()) ? axes_[static_cast<std::size_t>(axis.index)].raw : 0.f;
}

void Input::setAxisSettings(AxisId axis, AxisSettings settings) {
  if (axis.valid() && axis.index < static_cast<int>(axes_.size())) axes_[static_cast<std::size_t>(axis.index)].settings = settings;
}

KeyCode keyFromName(std::string_view name) {
  // SDL's name table needs no initialised video, so scripts can use it headless.
  return SDL_GetKeyFromName(std::string(name).c_str());
}

}  // namespace mopo

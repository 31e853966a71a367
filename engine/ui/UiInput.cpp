/*
 * Turns queued pointer, wheel, text and key events into presses, clicks, drags, scrolling and
 * focus on UI elements. The engine's input hook calls process(), which drops a dead focus, runs
 * the keyboard shortcuts and then handles the queue in order. A press finds the topmost element
 * under the point and climbs from it to the first one that handles presses or drags; fingers_
 * remembers both until the finger lifts. Script helpers and shortcuts skip the queue and call
 * down() and up() at once with finger ids of their own.
 */
#include "engine/ui/UiInput.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/KeyShortcut.h"

namespace mopo::ui {
namespace {

// Fingers the script helpers use sit above every real finger id.
constexpr int kHelperFingers = 1 << 30;

void switchSdlTextInput(bool on) {
  // Without SDL video, as in a run with no window, there is no text input to switch.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (on)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

// A null test accepts the first live element on the object.
UiElement* liveElementOn(const GameObject& o, bool (UiElement::*test)() const) {
  for (const auto& c : o.components())
    if (auto* e = dynamic_cast<UiElement*>(c.get()); e && e->isLive() && (!test || (e->*test)())) return e;
  return nullptr;
}

}  // namespace

UiElement* findUp(UiElement* from, bool (UiElement::*test)() const) {
  if (!from) return nullptr;
  if ((from->*test)()) return from;
  GameObject* root = canvasObjectOf(from->gameObject());
  // Starts again on the same object, because another element beside this one may pass the test.
  // The canvas object is still searched before the loop stops.
  for (GameObject* o = &from->gameObject(); o; o = o->parent()) {
    if (UiElement* e = liveElementOn(*o, test)) return e;
    if (o == root) break;
  }
  return nullptr;
}

UiInput::UiInput(Engine& engine) : engine_(engine), textInputSwitch_(switchSdlTextInput) {
  // The hook stays with the engine and holds only a weak pointer, which expires with this object,
  // so a later frame does not call process() on a destroyed UiInput.
  std::weak_ptr<bool> alive = alive_;
  engine.addInputHook([this, alive] {
    if (!alive.expired()) process();
  });
  engine.services().provide<UiInput>(this);
}

UiInput::~UiInput() {
  // Withdraws the service only if it is still this one, so a UiInput provided later stays in
  // place. The engine must still exist here.
  if (engine_.services().get<UiInput>() == this) engine_.services().provide<UiInput>(nullptr);
}

// ---- screen ----------------------------------------------------------------------------------------

void UiInput::setScreenSize(int width, int height) {
  screenSet_ = true;
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

Vec2 UiInput::screenPixels() const {
  if (screenSet_) return {static_cast<float>(width_), static_cast<float>(height_)};
  Screen s = screenOf(engine_);
  return {static_cast<float>(std::max(s.width, 1)), static_cast<float>(std::max(s.height, 1))};
}

CanvasMapping UiInput::mapping() const {
  Vec2 px = screenPixels();
  return CanvasMapping::fit(static_cast<int>(px.x), static_cast<int>(px.y));
}

Rect UiInput::visibleCanvas() const {
  CanvasMapping m = mapping();
  Vec2 topLeft = m.toCanvas({0, 0}), bottomRight = m.toCanvas(screenPixels());
  // Canvas y grows upwards while window y grows downwards, so the bottom right corner holds the
  // smallest y.
  return {topLeft.x, bottomRight.y, bottomRight.x - topLeft.x, topLeft.y - bottomRight.y};
}

bool UiInput::onScreen(Vec2 point) const { return visibleCanvas().contains(point); }

Scene* UiInput::scene() const { return engine_.scene(); }

// ---- queued events ---------------------------------------------------------------------------------

void UiInput::pointerDown(int finger, Vec2 px) { queue_.push_back({Event::Kind::Down, finger, px}); }
void UiInput::pointerMove(int finger, Vec2 px) { queue_.push_back({Event::Kind::Move, finger, px}); }
void UiInput::pointerUp(int finger, Vec2 px) { queue_.push_back({Event::Kind::Up, finger, px}); }
void UiInput::wheel(float notches) { queue_.push_back({Event::Kind::Wheel, 0, {}, notches}); }
void UiInput::textInput(std::string text) { queue_.push_back({Event::Kind::Text, 0, {}, 0, std::move(text)}); }

void UiInput::key(KeyCode code, bool isDown) {
  Event e{Event::Kind::Key};
  e.key = code;
  e.down = isDown;
  queue_.push_back(std::move(e));
}

void UiInput::handle(const InputEvent& e) {
  using Type = InputEvent::Type;
  switch (e.type) {
    case Type::PointerDown:
    case Type::PointerMove:
    case Type::PointerUp: {
      int finger = -1;  // the mouse
      Vec2 px = e.position;
      if (e.touch) {
        Vec2 screen = screenPixels();
        // Touch positions are fractions of the window: 0.5 across a 1280 pixel window becomes 640.
        px = {e.position.x * screen.x, e.position.y * screen.y};
        // The mask keeps the low 30 bits, so a touch id is never negative like the mouse's and
        // stays below the helper fingers.
        finger = static_cast<int>(e.finger & (kHelperFingers - 1));
      }
      if (e.type == Type::PointerDown) pointerDown(finger, px);
      else if (e.type == Type::PointerUp) pointerUp(finger, px);
      else pointerMove(finger, px);
      return;
    }
    case Type::Wheel: wheel(e.wheel); return;
    case Type::Text: textInput(e.text); return;
    case Type::KeyDown:
    case Type::KeyUp: key(e.key, e.type == Type::KeyDown); return;
    default: return;
  }
}

void UiInput::process() {
  // A field that was hidden or removed while focused stops taking text.
  if (textInputOn_ && (!focused_ || !focused_->isLive())) setFocus(nullptr);
  // Runs before the empty-queue return, since shortcuts depend on held keys and not on queued
  // events.
  runShortcuts();
  if (queue_.empty()) return;
  std::vector<Event> events;
  // Events that handlers queue during the loop land in the emptied queue_ and wait for the next
  // call.
  events.swap(queue_);
  CanvasMapping m = mapping();
  for (Event& e : events) {
    switch (e.kind) {
      case Event::Kind::Down: down(e.finger, m.toCanvas(e.pixels)); break;
      case Event::Kind::Move: move(e.finger, m.toCanvas(e.pixels)); break;
      case Event::Kind::Up: up(e.finger, m.toCanvas(e.pixels)); break;
      case Event::Kind::Wheel: scroll(e.amount); break;
      case Event::Kind::Text:
        // The focus is read for each event, so a press earlier in the same batch already decides
        // which field gets the text.
        if (UiElement* f = focused_.get(); f && f->isLive()) f->onTextInput(e.text);
        break;
      case Event::Kind::Key: keyEvent(e.key, e.down); break;
    }
  }
}

// ---- hits ------------------------------------------------------------------------------------------

UiElement* UiInput::elementAt(Vec2 point) const {
  Scene* s = scene();
  if (!s || !onScreen(point)) return nullptr;
  struct Entry {
    int order;
    std::size_t index;
    Canvas* canvas;
  };
  std::vector<Entry> canvases;
  const auto& components = s->components();
  for (std::size_t i = 0; i < components.size(); ++i)
    if (auto* c = dynamic_cast<Canvas*>(components[i]); c && c->isLive()) canvases.push_back({c->sortingOrder(), i, c});
  // Drawn last is hit first: highest order, then latest created.
  std::sort(canvases.begin(), canvases.end(),
            [](const Entry& a, const Entry& b) { return a.order != b.order ? a.order > b.order : a.index > b.index; });
  // A canvas without a hit at this point lets the next one below it try.
  for (const Entry& e : canvases)
    if (UiElement* hit = e.canvas->hitTest(point)) return hit;
  return nullptr;
}

UiElement* UiInput::pressHandlerAt(Vec2 point) const { return findUp(elementAt(point), &UiElement::handlesPress); }

UiInput::Finger* UiInput::findFinger(int id) {
  auto it = std::find_if(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; });
  return it == fingers_.end() ? nullptr : &*it;
}

// ---- pointer handling ------------------------------------------------------------------------------
// Handlers may run bindings that touch this input again, so no reference into fingers_ is held across
// a handler call.

void UiInput::down(int id, Vec2 point) {
  if (findFinger(id)) up(id, point);  // a lost lift: end the old press first
  if (id == -1) mouse_ = point;
  UiElement* hit = elementAt(point);
  UiElement* handler = findUp(hit, &UiElement::handlesPress);
  // The press and the drag may belong to different elements, such as a button inside a scrolling
  // list; move() decides between them.
  UiElement* drag = findUp(hit, &UiElement::handlesDrag);
  // A press on empty space or on an element that takes no focus also clears the current focus.
  setFocus(handler && handler->takesFocus() ? handler : nullptr);

  PointerEvent ev{id, point, {}, 1};
  // Unscaled time keeps the double-click window the same when the game's time is slowed or paused.
  double now = engine_.time().unscaledTime;
  // The gap is measured from the previous press. With the default 0.4 seconds, presses on one
  // element at 1.0, 1.3 and 1.6 count 1, 2 and 3, and one at 2.1 starts again at 1.
  if (handler && lastPress_.get() == handler && now - lastPressTime_ <= doubleClickTime) ev.clickCount = lastClickCount_ + 1;
  // Stored even when null, so a press elsewhere breaks the run of clicks.
  lastPress_ = handler;
  lastPressTime_ = now;
  lastClickCount_ = ev.clickCount;

  Finger f;
  f.id = id;
  f.down = f.last = point;
  f.pressed = handler;
  f.drag = drag;
  // The finger is recorded before the handler runs, so code called from onPointerDown already
  // finds it down.
  fingers_.push_back(std::move(f));
  if (handler) handler->onPointerDown(ev);
}

void UiInput::move(int id, Vec2 point) {
  if (id == -1) mouse_ = point;
  Finger* f = findFinger(id);
  // A mouse moving with no button down ends here, after its position was saved for the wheel.
  if (!f) return;
  Vec2 delta = point - f->last;
  f->last = point;
  UiElement* drag = f->drag.get();
  if (!drag || !drag->isLive()) return;
  if (f->dragging) {
    drag->onDrag({id, point, delta, 1});
    return;
  }
  // With the default threshold of 12, moving 8 and 8 units (about 11.3) is still a press, while 9
  // and 9 (about 12.7) starts the drag with a delta of (9, 9).
  if ((point - f->down).length() <= dragThreshold) return;
  // The drag takes the finger over: the press ends without a click, and the content catches up with
  // the whole way the finger has moved.
  f->dragging = true;
  Ref<UiElement> pressed = f->pressed;
  // Cleared before the handlers run, so the later lift cannot send this element an up or a click
  // after its cancel.
  f->pressed = nullptr;
  PointerEvent ev{id, point, point - f->down, 1};
  if (UiElement* p = pressed.get()) p->onPointerCancel(ev);
  drag->onBeginDrag(ev);
  drag->onDrag(ev);
}

bool UiInput::up(int id, Vec2 point) {
  if (id == -1) mouse_ = point;
  auto it = std::find_if(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; });
  if (it == fingers_.end()) return false;
  Finger f = std::move(*it);
  // Removed before any handler runs, so a nested call cannot end the same press twice.
  fingers_.erase(it);
  PointerEvent ev{id, point, point - f.last, 1};
  if (f.dragging) {
    if (UiElement* d = f.drag.get()) d->onEndDrag(ev);
    return false;
  }
  UiElement* pressed = f.pressed.get();
  if (!pressed) return false;
  // Over the same element decides the click, seen before the release can change the screen.
  bool over = pressed->isLive() && pressHandlerAt(point) == pressed;
  // Sent even when the element is no longer live or the finger has left it, because each press
  // needs its matching up.
  pressed->onPointerUp(ev);
  // Checked again because onPointerUp may have disabled the element.
  if (!over || !pressed->isLive()) return false;
  pressed->onPointerClick(ev);
  return true;
}

void UiInput::scroll(float notches) {
  // The wheel goes to whatever lies under the last mouse position; touches do not change that
  // position.
  if (UiElement* target = findUp(elementAt(mouse_), &UiElement::handlesWheel)) target->onWheel(notches);
}

void UiInput::keyEvent(KeyCode code, bool isDown) {
  // Must come before the return for released keys, or shift would stay on after its release. It is
  // tracked without a focused field too.
  if (code == SDLK_LSHIFT || code == SDLK_RSHIFT) shift_ = isDown;
  if (!isDown) return;
  UiElement* f = focused_.get();
  if (!f || !f->isLive()) return;
  if (!f->onKey(code, shift_)) setFocus(nullptr);
}

void UiInput::setFocus(UiElement* element) {
  UiElement* old = focused_.get();
  if (old != element) {
    // Set before the callbacks, so focused() already gives the new element inside onBlur and
    // onFocus.
    focused_ = element;
    if (old) old->onBlur();
    if (element) element->onFocus();
  }
  bool want = element != nullptr;
  // Kept apart from the focus change above: when the focused field was destroyed, old and element
  // are both null, yet text input must still go off. Moving from one field to another does not
  // toggle the switch.
  if (want != textInputOn_) {
    textInputOn_ = want;
    if (textInputSwitch_) textInputSwitch_(want);
  }
}

// ---- script and test helpers -----------------------------------------------------------------------

UiElement* UiInput::helperTarget(GameObject& element) const {
  if (UiElement* own = liveElementOn(element, &UiElement::handlesPress)) return own;
  // With no press handler of its own, the object passes the press up, so naming a button's label
  // presses the button.
  return findUp(liveElementOn(element, nullptr), &UiElement::handlesPress);
}

void UiInput::addShortcut(KeyShortcut& shortcut) { shortcuts_.emplace_back(&shortcut); }

void UiInput::removeShortcut(KeyShortcut& shortcut) {
  // Also drops entries whose shortcut is already gone.
  std::erase_if(shortcuts_, [&](const Ref<KeyShortcut>& s) { return !s || s.get() == &shortcut; });
}

void UiInput::runShortcuts() {
  if (shortcuts_.empty()) return;
  Input* input = engine_.services().get<Input>();
  if (!input) return;
  std::erase_if(shortcuts_, [](const Ref<KeyShortcut>& s) { return !s; });
  // Follows the held state rather than the frame's key edges, so the order of the input hooks does
  // not matter and a press is never lost.
  // Shortcuts come and go only in start-up and removal, never while buttons fire here.
  for (const Ref<KeyShortcut>& s : shortcuts_) {
    if (!s) continue;
    GameObject& element = s->gameObject();
    const bool held = input->held(s->action);
    // Giving way matters only when a hold would begin; a shortcut already holding its element
    // keeps it even if the other one becomes pressable.
    const bool givenWay = held && !s->holding_ && s->givesWayTo && canPress(*s->givesWayTo);
    if (!held && s->holding_) {
      releaseElement(element);
      s->holding_ = false;
    } else if (held && !s->holding_ && !givenWay && element.activeInHierarchy()) {
      // A refused press leaves holding_ false, so it is tried again on each run while the key is
      // held, and a covered button goes down once it is uncovered.
      s->holding_ = pressElement(element);
    }
  }
}

bool UiInput::canPress(GameObject& element) const {
  if (!element.activeInHierarchy()) return false;
  UiElement* target = helperTarget(element);
  // Something covering the centre, or a centre off screen, gives another handler or null, so the
  // comparison fails.
  return target && pressHandlerAt(target->canvasCentre()) == target;
}

bool UiInput::pressElement(GameObject& element) {
  UiElement* target = helperTarget(element);
  if (!target) return false;
  Vec2 point = target->canvasCentre();
  if (pressHandlerAt(point) != target) return false;
  int id = nextHelperFinger_++;
  // Ids run from 1 << 30 to 0x7ffffffe and then start over, which keeps them in int range and
  // apart from touch ids.
  if (nextHelperFinger_ == 0x7fffffff) nextHelperFinger_ = kHelperFingers;
  down(id, point);
  // Looked up again because handlers run by down() may have changed fingers_. It stores the object
  // that was asked for, not the handler found for it, so releasing by the same object finds this
  // finger.
  if (Finger* f = findFinger(id)) f->helperObject = &element;
  return true;
}

bool UiInput::releaseElement(GameObject& element) {
  // True means a finger was lifted, whether or not the lift made a click.
  return liftHelper(element).has_value();
}

std::optional<bool> UiInput::liftHelper(GameObject& element) {
  auto it = std::find_if(fingers_.begin(), fingers_.end(),
                         [&](const Finger& f) { return f.id >= kHelperFingers && f.helperObject.get() == &element; });
  if (it == fingers_.end()) return std::nullopt;
  UiElement* pressed = it->pressed.get();
  // Lifts at the element's present centre, so one that moved while held can still get its click.
  // After a drag took over, or if the element is gone, the last point is used.
  return up(it->id, pressed ? pressed->canvasCentre() : it->last);
}

bool UiInput::clickElement(GameObject& element) {
  if (!pressElement(element)) return false;
  // If no helper finger holds the element any more, this counts as no click.
  return liftHelper(element).value_or(false);
}

}  // namespace mopo::ui

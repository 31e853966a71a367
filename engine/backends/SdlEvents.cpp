/*
 * Translates one SDL event at a time, keeping no state between calls. Keys and pointers go through
 * small helpers, while the simpler events are built in place. An event that is filtered out or not
 * handled returns a default InputEvent, so callers must expect one for much of what SDL sends.
 */
#include "engine/backends/SdlEvents.h"

namespace mopo {
namespace {

InputEvent keyEvent(const SDL_Event& e) {
  InputEvent out;
  out.type = e.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
  out.key = e.key.keysym.sym;
  out.scan = {static_cast<std::int32_t>(e.key.keysym.scancode)};
  // Held keys arrive as further key-down events, and this flag tells them from the first press.
  out.repeat = e.key.repeat != 0;
  return out;
}

InputEvent pointer(InputEvent::Type type, bool touch, std::int64_t finger, float x, float y) {
  InputEvent out;
  out.type = type;
  out.touch = touch;
  out.finger = finger;
  out.position = {x, y};
  return out;
}

}  // namespace

InputEvent fromSdlEvent(const SDL_Event& e) {
  using Type = InputEvent::Type;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: return keyEvent(e);
    case SDL_WINDOWEVENT:
      if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return {};
      return {.type = Type::FocusLost};
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return {};
      // The mouse always reports finger 0, so the touch flag is what separates it from a real
      // finger with that id.
      return pointer(e.type == SDL_MOUSEBUTTONDOWN ? Type::PointerDown : Type::PointerUp, false, 0,
                     static_cast<float>(e.button.x), static_cast<float>(e.button.y));
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return {};
      return pointer(Type::PointerMove, false, 0, static_cast<float>(e.motion.x),
                     static_cast<float>(e.motion.y));
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return {};
      const float y = static_cast<float>(e.wheel.y);
      // A flipped wheel reports its movement negated, so -1 is turned back into 1 and scrolling
      // keeps one sign convention.
      return {.type = Type::Wheel, .wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -y : y};
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const Type type = e.type == SDL_FINGERDOWN ? Type::PointerDown
                        : e.type == SDL_FINGERUP ? Type::PointerUp
                                                 : Type::PointerMove;
      // SDL gives finger positions as fractions of the window, normally 0 to 1, unlike the mouse's
      // window coordinates, so readers of position must check touch first.
      return pointer(type, true, static_cast<std::int64_t>(e.tfinger.fingerId), e.tfinger.x, e.tfinger.y);
    }
    case SDL_TEXTINPUT: return {.type = Type::Text, .text = e.text.text};
    case SDL_APP_WILLENTERBACKGROUND: return {.type = Type::EnterBackground};
    case SDL_APP_DIDENTERFOREGROUND: return {.type = Type::EnterForeground};
    case SDL_QUIT: return {.type = Type::Quit};
    default: return {};
  }
}

}  // namespace mopo

#pragma once
// Keys and window events in the engine's own terms, so that nothing above the window's glue
// (engine/input/SdlEvents) names a type of the platform's.
//
// Key codes are the platform's virtual key numbers (SDL's SDLK_* values: 'a', SDLK_RIGHT...), so a key
// name means the same number everywhere; a scan code names a key by its place on the keyboard.
#include <cstdint>
#include <string>

#include "engine/core/Math.h"

namespace mopo {

using KeyCode = std::int32_t;
inline constexpr KeyCode kUnknownKey = 0;

struct ScanCode {
  std::int32_t value = 0;
};

struct InputEvent {
  enum class Type {
    Other,
    KeyDown,
    KeyUp,
    FocusLost,
    // The OS is about to stop the app (a phone's home button), and has let it run again.
    EnterBackground,
    EnterForeground,
    PointerDown,
    PointerMove,
    PointerUp,
    Wheel,
    Text,
    Quit,
  };
  Type type = Type::Other;
  // Keys.
  KeyCode key = kUnknownKey;
  ScanCode scan;
  bool repeat = false;  // sent again while the key is held
  // Pointers: the mouse (left button), or a finger by its id.
  bool touch = false;
  std::int64_t finger = 0;    // touches only
  Vec2 position;              // window pixels for the mouse; 0..1 of the window for a finger
  float wheel = 0;            // notches, up positive
  std::string text;           // typed text
};

}  // namespace mopo

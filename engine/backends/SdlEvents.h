#pragma once
// The window's glue: an SDL event as an engine InputEvent. Only platform code (the window, its tests)
// includes this; the input layers take InputEvents.
#include <SDL2/SDL_events.h>

#include "engine/input/InputEvent.h"

namespace mopo {

// Keys, window focus, the left mouse button, motion and wheel, fingers, text and quitting; mouse events
// SDL makes up from touches are Other, since the finger events already carry them.
InputEvent fromSdlEvent(const SDL_Event& event);

}  // namespace mopo

#pragma once
// The game window: SDL video, a resizable 1280x720 window titled "Mopo", a hardware renderer with
// vsync where there is one (software otherwise), F11 for desktop fullscreen, and the event pump that
// hands every event to the input and UI layers as an engine InputEvent.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputEvent.h"

namespace mopo {

struct NativeWindow;  // engine/backends/NativeWindow.h

struct WindowConfig {
  std::string title = "Mopo";
  int width = 1280;
  int height = 720;
  bool vsync = true;
  bool fullscreen = false;
};

class Window {
 public:
  explicit Window(WindowConfig config = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // False when SDL could not open the window or any renderer (logged).
  bool ok() const;
  // The SDL window and renderer, for the back-ends that draw into them.
  const NativeWindow& native() const { return *native_; }
  bool accelerated() const { return accelerated_; }
  bool vsync() const { return vsync_; }

  // A listener sees every event; returning true marks it handled (later listeners still see it).
  using EventListener = std::function<bool(const InputEvent&)>;
  void addEventListener(EventListener listener) { listeners_.push_back(std::move(listener)); }

  // Pumps all pending events to the listeners; false once the window was asked to close.
  bool pollEvents();
  bool closeRequested() const { return closeRequested_; }

  void toggleFullscreen();
  bool fullscreen() const;
  void present();

 private:
  void dispatch(const InputEvent& event);

  std::unique_ptr<NativeWindow> native_;
  bool videoStarted_ = false;
  bool accelerated_ = false;
  bool vsync_ = false;
  bool closeRequested_ = false;
  std::vector<EventListener> listeners_;
};

}  // namespace mopo

#pragma once
// The game window: SDL video, a resizable 1280x720 window titled "Mopo", a hardware renderer with
// vsync where there is a real GPU (SDL's software renderer on the window's pixels otherwise, software
// OpenGL included), F11 for desktop fullscreen, and the event pump that hands every event to the
// input and UI layers as an engine InputEvent.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputEvent.h"

namespace mopo {

struct NativeWindow;  // engine/backends/NativeWindow.h

// Who draws a window's frames.
enum class WindowDrawing {
  Gpu,  // SDL's renderer draws every quad
  Cpu,  // our multi-threaded CPU renderer draws the frame; SDL only shows it
};

// MOPO_RENDERER: "cpu" or "gpu" forces a path; unset or empty leaves the choice to the window.
// Anything else is nullopt too (the window logs it).
std::optional<WindowDrawing> forcedWindowDrawing(const char* value);

// True for the GL_RENDERER strings of OpenGL done in software (Mesa's llvmpipe, softpipe and swrast,
// OpenSWR, Windows' and Apple's fallbacks): SDL calls such a renderer accelerated.
bool softwareOpenGl(std::string_view glRenderer);

// `accelerated` is what SDL says of its renderer, `glRenderer` the GL_RENDERER of its context (empty
// when it is not OpenGL). Only a real GPU draws faster than our CPU renderer.
WindowDrawing chooseWindowDrawing(bool accelerated, std::string_view glRenderer, std::optional<WindowDrawing> forced);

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
  // Whether SDL's renderer is accelerated (software OpenGL counts as accelerated here).
  bool accelerated() const { return accelerated_; }
  // The path the window's back-end takes (see makeWindowBackend).
  WindowDrawing drawing() const { return drawing_; }
  // GL_RENDERER of the OpenGL renderer SDL first made; empty when it made none.
  const std::string& glRenderer() const { return glRenderer_; }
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
  void readRenderer();
  void showThroughSoftwareRenderer();

  std::unique_ptr<NativeWindow> native_;
  bool videoStarted_ = false;
  bool accelerated_ = false;
  bool vsync_ = false;
  WindowDrawing drawing_ = WindowDrawing::Gpu;
  std::string glRenderer_;
  bool closeRequested_ = false;
  std::vector<EventListener> listeners_;
};

}  // namespace mopo

/*
 * Opens an SDL window, picks who draws its frames, and pumps its events. The constructor tries an
 * accelerated renderer first, reads what SDL really made, and chooses the path from that and the
 * environment override; it may then swap in SDL's software renderer. Each failure is logged and
 * leaves the renderer null, which ok() reports. Afterwards pollEvents() drains the queue into the
 * listeners, and present() shows the frame.
 */
#include "engine/render/Window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <cctype>

#include "engine/backends/NativeWindow.h"
#include "engine/backends/SdlEvents.h"
#include "engine/core/Log.h"

namespace mopo {

namespace {

std::string lowercase(std::string_view text) {
  std::string out(text);
  // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
  // for bytes above 127.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// GL_RENDERER of the context an OpenGL renderer of SDL's has just made current; empty for others.
std::string openGlRendererName(const SDL_RendererInfo& info) {
  // A prefix test, so "opengles2" passes as well as "opengl". The context check is needed because
  // glGetString only answers for a current context.
  if (std::string_view(info.name).rfind("opengl", 0) != 0 || !SDL_GL_GetCurrentContext()) return {};
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

const char* pathName(WindowDrawing drawing) { return drawing == WindowDrawing::Cpu ? "cpu" : "gpu"; }

}  // namespace

std::optional<WindowDrawing> forcedWindowDrawing(const char* value) {
  if (!value) return std::nullopt;
  // Case does not matter, so "GPU" gives Gpu. An empty value falls through to nullopt like an
  // unknown one.
  std::string v = lowercase(value);
  if (v == "cpu") return WindowDrawing::Cpu;
  if (v == "gpu") return WindowDrawing::Gpu;
  return std::nullopt;
}

bool softwareOpenGl(std::string_view glRenderer) {
  static constexpr std::string_view kSoftware[] = {
      "llvmpipe", "softpipe", "swrast", "software rasterizer", "lavapipe", "swr (",
      "mesa offscreen", "apple software renderer", "gdi generic", "basic render driver",
  };
  // The table is in lower case, so the name has to be as well before the substring search.
  std::string name = lowercase(glRenderer);
  for (std::string_view s : kSoftware)
    if (name.find(s) != std::string::npos) return true;
  // Three letters alone could turn up inside an unrelated name, so "swr" counts only as the whole
  // name or as its first word.
  return name == "swr" || name.rfind("swr ", 0) == 0;
}

WindowDrawing chooseWindowDrawing(bool accelerated, std::string_view glRenderer, std::optional<WindowDrawing> forced) {
  // The override wins even without an accelerated renderer.
  if (forced) return *forced;
  return accelerated && !softwareOpenGl(glRenderer) ? WindowDrawing::Gpu : WindowDrawing::Cpu;
}

Window::Window(WindowConfig config) : native_(std::make_unique<NativeWindow>()) {
  NativeWindow& n = *native_;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log::error(std::string("cannot start SDL video: ") + SDL_GetError());
    return;
  }
  videoStarted_ = true;
  Uint32 flags = SDL_WINDOW_RESIZABLE | (config.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  n.window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                             config.height, flags);
  if (!n.window) {
    log::error(std::string("cannot open the window: ") + SDL_GetError());
    return;
  }
  const char* asked = SDL_getenv("MOPO_RENDERER");
  std::optional<WindowDrawing> forced = forcedWindowDrawing(asked);
  if (asked && *asked && !forced) log::warning(std::string("MOPO_RENDERER=") + asked + " is neither cpu nor gpu; ignored");
  // Index -1 lets SDL take the first driver that supports the flags asked for.
  n.renderer = SDL_CreateRenderer(n.window, -1, SDL_RENDERER_ACCELERATED | (config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
  if (!n.renderer) log::info(std::string("no hardware renderer (") + SDL_GetError() + "), drawing in software");
  readRenderer();
  // Needs readRenderer() to have run. If no renderer was made, accelerated_ is still false and the
  // choice is Cpu unless forced. A forced gpu path keeps a software OpenGL renderer, since the
  // swap below asks for the Cpu path.
  drawing_ = chooseWindowDrawing(accelerated_, glRenderer_, forced);
  // Software OpenGL would only be a slower, second copy of our frame on its way to the window.
  if (!n.renderer || (drawing_ == WindowDrawing::Cpu && softwareOpenGl(glRenderer_))) showThroughSoftwareRenderer();
  if (!n.renderer) {
    log::error(std::string("cannot make any renderer: ") + SDL_GetError());
    return;
  }
  log::info(std::string("drawing path: ") + pathName(drawing_) + (forced ? " (MOPO_RENDERER)" : "") +
            (glRenderer_.empty() ? "" : ", OpenGL renderer " + glRenderer_));
}

void Window::readRenderer() {
  SDL_RendererInfo info;
  // On failure the fields keep their earlier values, so a caller replacing the renderer must reset
  // them first.
  if (!native_->renderer || SDL_GetRendererInfo(native_->renderer, &info) != 0) return;
  accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
  vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  if (accelerated_) glRenderer_ = openGlRendererName(info);
  log::info(std::string("renderer: ") + info.name + (vsync_ ? ", vsync" : ", no vsync"));
}

// SDL's software renderer straight onto the window's pixels: SDL would otherwise stand them in for a
// texture of some OpenGL renderer, a second copy of every frame through software GL.
void Window::showThroughSoftwareRenderer() {
  NativeWindow& n = *native_;
  // SDL allows one renderer per window, so the old one has to go before another can be created.
  if (n.renderer) SDL_DestroyRenderer(n.renderer);
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  n.renderer = SDL_CreateRenderer(n.window, -1, SDL_RENDERER_SOFTWARE);
  // Cleared here because readRenderer() returns early when the new renderer could not be made,
  // which would leave the old one's flags standing.
  accelerated_ = vsync_ = false;
  std::string gl = glRenderer_;
  readRenderer();
  glRenderer_ = gl;  // still worth telling
}

Window::~Window() {
  // Released in reverse order of creation. Each step is checked, since the constructor can return
  // with only some of them made.
  if (native_->renderer) SDL_DestroyRenderer(native_->renderer);
  if (native_->window) SDL_DestroyWindow(native_->window);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::ok() const { return native_->renderer != nullptr; }

bool Window::pollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) closeRequested_ = true;
    // Key repeats are skipped, so holding F11 switches once instead of flickering. The key press,
    // like a quit event, still reaches the listeners.
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && !event.key.repeat) toggleFullscreen();
    dispatch(fromSdlEvent(event));
  }
  // The flag is never cleared, so every later call returns false too, though it still delivers
  // events.
  return !closeRequested_;
}

void Window::dispatch(const InputEvent& event) {
  // Return values are ignored here. A listener must not add another while this runs, because
  // growing the vector can invalidate the loop.
  for (const EventListener& listener : listeners_) listener(event);
}

void Window::toggleFullscreen() {
  if (!native_->window) return;
  if (SDL_SetWindowFullscreen(native_->window, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    log::warning(std::string("cannot switch fullscreen: ") + SDL_GetError());
}

bool Window::fullscreen() const {
  // The desktop flag is made of several bits and includes the plain fullscreen one, so the whole
  // mask is compared; a non-zero test would also accept ordinary fullscreen.
  return native_->window && (SDL_GetWindowFlags(native_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Window::present() {
  if (native_->renderer) SDL_RenderPresent(native_->renderer);
}

}  // namespace mopo

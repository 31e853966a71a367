/*
 * Opens SDL_ttf fonts over memory-mapped font files and keeps them in a map keyed by pixel size,
 * bold flag and outline width. The constructor starts SDL_ttf and maps both faces; font() then
 * serves repeated requests from the map and stamps each with a growing call number, by which
 * trim() picks what to close. font() itself closes nothing, so its pointers hold until trim() or
 * the destructor runs.
 */
#include "engine/render/Fonts.h"

#include <SDL2/SDL_ttf.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/core/Log.h"

namespace mopo {
namespace {

// Each open font keeps its own tables and rendered glyphs (some 160 KB); those the scene's start or a
// panel used once are not kept open beside the ones in use. A ride's texts use about ten (a size and
// its outline are two): eight closed and reopened one in use at nearly every text made.
constexpr std::size_t kMaxOpenFonts = 12;

}  // namespace

Fonts::Fonts(FontPaths paths) {
  if (TTF_Init() != 0) {
    log::error(std::string("text is off: SDL_ttf failed to start: ") + TTF_GetError());
    return;
  }
  ttfReady_ = true;
  faces_[0] = load(paths.regular);
  faces_[1] = load(paths.bold);
}

// The open fonts still read from the mapped files, so they are closed here, before the faces unmap
// as members after this body, and before SDL_ttf shuts down.
Fonts::~Fonts() {
  for (auto& [key, open] : open_) TTF_CloseFont(open.font);
  open_.clear();
  if (ttfReady_) TTF_Quit();
}

Fonts::Face::Face(Face&& other) noexcept { *this = std::move(other); }

// The source is left with null bytes, so its destructor does not unmap a mapping that now belongs
// here.
Fonts::Face& Fonts::Face::operator=(Face&& other) noexcept {
  if (this != &other) {
    unmap();
    path = std::move(other.path);
    bytes = std::exchange(other.bytes, nullptr);
    size = std::exchange(other.size, 0);
    loaded = std::exchange(other.loaded, false);
  }
  return *this;
}

Fonts::Face::~Face() { unmap(); }

void Fonts::Face::unmap() {
  if (bytes) munmap(const_cast<unsigned char*>(bytes), size);
  bytes = nullptr;
  size = 0;
}

Fonts::Face Fonts::load(const std::string& path) {
  Face f;
  f.path = path;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    log::error("font file missing: " + path + " (text in this face will not be drawn)");
    return f;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_size <= 0) {
    ::close(fd);
    log::error("font file is empty: " + path);
    return f;
  }
  // The mapping outlives the descriptor, which can therefore be closed straight away whether or
  // not mmap succeeded.
  void* map = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) {
    log::error("cannot map font file " + path + ": " + std::strerror(errno));
    return f;
  }
  f.bytes = static_cast<const unsigned char*>(map);
  f.size = static_cast<std::size_t>(st.st_size);
  f.loaded = true;
  return f;
}

// Either face stands in for the other when only one was loaded; null means neither was.
const Fonts::Face* Fonts::face(bool bold) const {
  if (bold && faces_[1].loaded) return &faces_[1];
  if (faces_[0].loaded) return &faces_[0];
  return faces_[1].loaded ? &faces_[1] : nullptr;
}

void Fonts::trim() {
  // Stops one below the limit, leaving room for the next font: with 12 open, one is closed and 11
  // remain.
  while (open_.size() >= kMaxOpenFonts) {
    auto oldest = std::min_element(open_.begin(), open_.end(),
                                   [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
    TTF_CloseFont(oldest->second.font);
    open_.erase(oldest);
  }
}

TTF_Font* Fonts::font(int pixelSize, bool bold, int outline) {
  if (!ttfReady_ || pixelSize <= 0) return nullptr;
  const Face* f = face(bold);
  if (!f) return nullptr;
  // The key holds the requested weight, not the face found, so bold text falling back to regular
  // gets an entry of its own.
  auto key = std::make_tuple(pixelSize, bold, outline);
  if (auto it = open_.find(key); it != open_.end()) {
    it->second.used = ++calls_;
    return it->second.font;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(f->bytes, static_cast<int>(f->size));
  // The 1 hands the stream to SDL_ttf, which closes it together with the font; the mapped bytes
  // stay owned by the face.
  TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
  if (!font) {
    log::error("cannot open font " + f->path + ": " + TTF_GetError());
    return nullptr;
  }
  if (outline > 0) TTF_SetFontOutline(font, outline);
  open_.emplace(key, Open{font, ++calls_});
  return font;
}

}  // namespace mopo

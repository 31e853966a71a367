#pragma once
// The game's two fonts (regular and bold DejaVu Sans), mapped into memory once and opened at each pixel
// size the text cache asks for. Mapped, not read: only the pages of the glyphs in use become resident. A missing font file is logged as an error naming the path; text in
// that face then draws nothing (bold falls back to regular when only bold is missing).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

typedef struct _TTF_Font TTF_Font;

namespace mopo {

struct FontPaths {
  std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

class Fonts {
 public:
  explicit Fonts(FontPaths paths = {});
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  bool available() const { return faces_[0].loaded || faces_[1].loaded; }
  // The face at `pixelSize` (the em size in pixels), with a stroke of `outline` pixels around the
  // glyphs when above 0; nullptr when the face could not be loaded.
  TTF_Font* font(int pixelSize, bool bold, int outline = 0);
  // Closes the fonts used longest ago while many are open; pointers from font() are invalid
  // afterwards.
  void trim();

 private:
  struct Face {
    Face() = default;
    Face(Face&& other) noexcept;
    Face& operator=(Face&& other) noexcept;
    ~Face();
    void unmap();
    std::string path;
    const unsigned char* bytes = nullptr;  // the mapped file
    std::size_t size = 0;
    bool loaded = false;
  };
  static Face load(const std::string& path);
  const Face* face(bool bold) const;

  bool ttfReady_ = false;
  Face faces_[2];
  struct Open {
    TTF_Font* font;
    std::uint64_t used;  // when last asked for, counted in calls
  };
  std::map<std::tuple<int, bool, int>, Open> open_;
  std::uint64_t calls_ = 0;
};

}  // namespace mopo

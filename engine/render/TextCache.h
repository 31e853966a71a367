#pragma once
// Rendered text as back-end textures, keyed by (text, pixel size, style) and bounded by count: the least
// recently drawn entry goes first. Text is rendered white so any colour can be applied when drawing.
#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/RenderBackend.h"
#include "engine/render/TextImage.h"

namespace mopo {

class Fonts;

class TextCache {
 public:
  static constexpr std::size_t kDefaultCapacity = 256;

  TextCache(RenderBackend& backend, Fonts& fonts, std::size_t capacity = kDefaultCapacity);
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // Null when the text shows nothing.
  const Texture* get(std::string_view text, const TextRaster& raster);
  // True when get() would not have to render.
  bool has(std::string_view text, const TextRaster& raster);

  std::size_t size() const { return entries_.size(); }
  // Texts rendered since the cache was made; misses, in other words.
  int renders() const { return renders_; }

 private:
  struct Item {
    std::string key;
    std::unique_ptr<Texture> texture;
  };
  static void makeKey(std::string& key, std::string_view text, const TextRaster& raster);
  std::unique_ptr<Texture> render(std::string_view text, const TextRaster& raster);

  RenderBackend& backend_;
  Fonts& fonts_;
  std::size_t capacity_;
  std::list<Item> entries_;  // most recently used first
  std::unordered_map<std::string_view, std::list<Item>::iterator> index_;  // views into Item::key
  std::string scratch_;
  int renders_ = 0;
};

}  // namespace mopo

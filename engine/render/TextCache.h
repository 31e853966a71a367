#pragma once
// Rendered text as back-end textures, keyed by (text, pixel size, style) and bounded by count and by
// bytes: the least recently drawn entry goes first. Over the byte budget only texts not drawn in the
// frame in hand go, so a screen full of labels is never rendered twice a frame; a ride's changing
// counters would otherwise keep hundreds of stale numbers. Text is rendered white so any colour can
// be applied when drawing.
#include <cstddef>
#include <cstdint>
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
  static constexpr std::int64_t kDefaultBudgetBytes = 4ll << 20;

  TextCache(RenderBackend& backend, Fonts& fonts, std::size_t capacity = kDefaultCapacity,
            std::int64_t budgetBytes = kDefaultBudgetBytes);
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // Null when the text shows nothing.
  const Texture* get(std::string_view text, const TextRaster& raster);
  // True when get() would not have to render.
  bool has(std::string_view text, const TextRaster& raster);

  // Marks a frame boundary: texts drawn before it may go for the budget.
  void endFrame() { ++frame_; }

  std::size_t size() const { return entries_.size(); }
  // Whether more texts fit without pushing others out: under half the count and half the bytes.
  bool roomy() const { return entries_.size() < capacity_ / 2 && bytes_ < budget_ / 2; }
  std::int64_t bytes() const { return bytes_; }
  // Texts rendered since the cache was made; misses, in other words.
  int renders() const { return renders_; }

 private:
  struct Item {
    std::string key;
    std::unique_ptr<Texture> texture;
    std::int64_t bytes = 0;
    std::int64_t frame = 0;  // the last frame it was drawn in
  };
  void dropOldest();
  static void makeKey(std::string& key, std::string_view text, const TextRaster& raster);
  std::unique_ptr<Texture> render(std::string_view text, const TextRaster& raster);

  RenderBackend& backend_;
  Fonts& fonts_;
  std::size_t capacity_;
  std::int64_t budget_;
  std::int64_t bytes_ = 0;
  std::int64_t frame_ = 0;
  std::list<Item> entries_;  // most recently used first
  std::unordered_map<std::string_view, std::list<Item>::iterator> index_;  // views into Item::key
  std::string scratch_;
  int renders_ = 0;
};

}  // namespace mopo

/*
 * Looks up rendered text by a key built from style and text, rendering on a miss. A list holds the
 * entries in order of use and owns the textures, while a hash index points into it, so hits and
 * evictions need no search through the list. The two must change together, because the index keys
 * are views of strings stored in the list.
 */
#include "engine/render/TextCache.h"

#include "engine/render/Fonts.h"

namespace mopo {

TextCache::TextCache(RenderBackend& backend, Fonts& fonts, std::size_t capacity, std::int64_t budgetBytes)
    : backend_(backend), fonts_(fonts), capacity_(capacity > 0 ? capacity : 1), budget_(budgetBytes) {}

// The style goes in a few leading bytes, then the text itself; one string compares and hashes all of it.
void TextCache::makeKey(std::string& key, std::string_view text, const TextRaster& raster) {
  key.clear();
  key.push_back(static_cast<char>(raster.pixelSize & 0xff));
  key.push_back(static_cast<char>((raster.pixelSize >> 8) & 0xff));
  // Bit 0 is bold, bit 1 outline, and alignment starts at bit 2. The style always takes three
  // bytes, so it cannot run into the text.
  key.push_back(static_cast<char>((raster.bold ? 1 : 0) | (raster.outline ? 2 : 0) | (static_cast<int>(raster.align) << 2)));
  key.append(text);
}

namespace {

// Alignment only changes a block of several lines.
TextRaster normalised(std::string_view text, const TextRaster& raster) {
  TextRaster r = raster;
  if (text.find('\n') == std::string_view::npos) r.align = HAlign::Left;
  return r;
}

}  // namespace

bool TextCache::has(std::string_view text, const TextRaster& raster) {
  // Normalises as get() does, or the keys would differ. The entry's place and frame stay
  // untouched.
  makeKey(scratch_, text, normalised(text, raster));
  return index_.contains(scratch_);
}

const Texture* TextCache::get(std::string_view text, const TextRaster& raster) {
  const TextRaster r = normalised(text, raster);
  makeKey(scratch_, text, r);
  if (auto it = index_.find(scratch_); it != index_.end()) {
    // Splicing relinks the node without moving its contents, so the index's iterator and key view
    // stay valid.
    entries_.splice(entries_.begin(), entries_, it->second);
    it->second->frame = frame_;
    return it->second->texture.get();
  }
  if (entries_.size() >= capacity_) dropOldest();
  std::unique_ptr<Texture> texture = render(text, r);
  // Four bytes a pixel: 200 by 40 counts as 32000. A null texture costs nothing but is still
  // stored, so blank text is not rendered again.
  const std::int64_t bytes = texture ? std::int64_t{texture->width()} * texture->height() * 4 : 0;
  entries_.push_front(Item{scratch_, std::move(texture), bytes, frame_});
  index_.emplace(std::string_view(entries_.front().key), entries_.begin());
  // The new entry carries the current frame, so the budget loop stops there at the latest and
  // never drops the texture about to be returned.
  bytes_ += bytes;
  while (bytes_ > budget_ && entries_.back().frame != frame_) dropOldest();
  return entries_.front().texture.get();
}

void TextCache::dropOldest() {
  Item& old = entries_.back();
  bytes_ -= old.bytes;
  // Must come before pop_back(), which destroys the string this index key views.
  index_.erase(old.key);
  entries_.pop_back();
}

std::unique_ptr<Texture> TextCache::render(std::string_view text, const TextRaster& raster) {
  ++renders_;
  return backend_.createTexture(renderTextImage(fonts_, text, raster));
}

}  // namespace mopo

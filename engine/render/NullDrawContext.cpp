/*
 * Resolves pictures through an optional source and estimates text size by counting characters, so
 * drawables get usable answers without a screen.
 */
#include "engine/render/NullDrawContext.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/PictureSource.h"

namespace mopo {

PictureId NullDrawContext::picture(std::string_view name) {
  PictureId id = pictures_ ? pictures_->find(name) : PictureId{};
  // The insertion succeeds only for a new name, which limits the warning to one per name.
  if (!id.valid() && pictures_ && warned_.emplace(name).second) log::warning("no picture named " + std::string(name));
  return id;
}

Vec2 NullDrawContext::pictureSize(PictureId id) const { return pictures_ ? pictures_->designSize(id) : Vec2{}; }

Vec2 NullDrawContext::measureText(std::string_view text, const TextStyle& style) {
  return estimateTextSize(text, style.size);
}

// For "ab\ncde" at size 10 the widest line has 3 characters and there are 2 lines, giving 18 by
// 24. Empty text still has the height of one line.
Vec2 estimateTextSize(std::string_view text, float size) {
  int lines = 1, column = 0, widest = 0;
  for (unsigned char ch : text) {
    if (ch == '\n') {
      ++lines;
      column = 0;
    } else if ((ch & 0xC0) != 0x80) {  // count code points, not UTF-8 continuation bytes
      widest = std::max(widest, ++column);
    }
  }
  return {static_cast<float>(widest) * 0.6f * size, static_cast<float>(lines) * 1.2f * size};
}

}  // namespace mopo

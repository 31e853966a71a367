#pragma once
// Rasterised pictures kept on disk between runs, so a start does not draw again what the last one
// drew. A file is named by the picture's content key and pixel size, and holds that key, the size and
// a checksum of its pixels: a file that does not match (other art, a cut-short write, a damaged disk)
// reads as missing, and the picture is drawn and written again. Safe to use from several threads.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "engine/render/Image.h"

namespace mopo {

class PictureDiskCache {
 public:
  // Files larger than this are not read (no picture is: 4096 x 4096 x 4 bytes at most).
  static constexpr std::uintmax_t kMaxFileBytes = 4096ull * 4096ull * 4ull + 64ull;

  explicit PictureDiskCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // The user cache folder's place for pictures: $XDG_CACHE_HOME/mopo/pictures, else
  // ~/.cache/mopo/pictures; empty when neither is known.
  static std::filesystem::path defaultFolder();

  const std::filesystem::path& folder() const { return folder_; }
  std::optional<Image> read(std::uint64_t key, int pixels) const;
  // Best effort: a failure to write only means the picture is drawn again next time.
  void write(std::uint64_t key, int pixels, const Image& image) const;

  std::filesystem::path fileFor(std::uint64_t key, int pixels) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace mopo

#pragma once
// Rasterised pictures kept on disk between runs, so a start does not draw again what the last one
// drew. A file is named by the picture's content key and pixel size, and holds that key, the size and
// a checksum of its pixels: a file that does not match (other art, a cut-short write, a damaged disk)
// reads as missing, and the picture is drawn and written again. The folder is kept under a size cap:
// when a write takes it over, the files read or written longest ago go first. Safe to use from
// several threads.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>

#include "engine/render/Image.h"

namespace mopo {

class PictureDiskCache {
 public:
  // Files larger than this are not read (no picture is: 4096 x 4096 x 4 bytes at most).
  static constexpr std::uintmax_t kMaxFileBytes = 4096ull * 4096ull * 4ull + 64ull;

  // Room for every picture of a few screen sizes (a 1280x720 set of the art is about 60 MB).
  static constexpr std::uintmax_t kDefaultCapBytes = 256ull << 20;

  explicit PictureDiskCache(std::filesystem::path folder, std::uintmax_t capBytes = kDefaultCapBytes)
      : folder_(std::move(folder)), cap_(capBytes) {}

  // The user cache folder's place for pictures: $XDG_CACHE_HOME/mopo/pictures, else
  // ~/.cache/mopo/pictures; empty when neither is known.
  static std::filesystem::path defaultFolder();

  const std::filesystem::path& folder() const { return folder_; }
  // A file read back counts as new again, so what every start reads is the last to go.
  std::optional<Image> read(std::uint64_t key, int pixels) const;
  // Best effort: a failure to write only means the picture is drawn again next time. A picture larger
  // than the whole cap is not written.
  void write(std::uint64_t key, int pixels, const Image& image) const;

  std::filesystem::path fileFor(std::uint64_t key, int pixels) const;
  // The bytes of the picture files in the folder, counted afresh.
  std::uintmax_t folderBytes() const;

 private:
  // Counts the folder on the first write, then adds what is written; over the cap, removes the
  // oldest files until it fits.
  void keepUnderCap(std::uintmax_t written) const;
  void trim() const;  // with the lock held

  std::filesystem::path folder_;
  std::uintmax_t cap_;
  mutable std::mutex mutex_;
  mutable std::optional<std::uintmax_t> bytes_;
};

}  // namespace mopo

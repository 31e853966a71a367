/*
 * Keeps each picture as one file, a fixed header followed by raw pixels, and returns it only when
 * its size, key and checksum agree. write() hands the size of each finished file to
 * keepUnderCap(), which holds a running total and calls trim() once that passes the cap. read()
 * renews the file's modification time, which is the age trim() sorts by. The mutex guards the
 * total and the trimming, not the reading and writing of pictures. An empty folder path turns both
 * read() and write() off.
 */
#include "engine/render/PictureDiskCache.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace mopo {
namespace {

constexpr char kMagic[8] = {'M', 'O', 'P', 'O', 'P', 'I', 'C', '1'};
constexpr const char* kExtension = ".pic";

// Written and read as raw memory, so the order and width of the fields are the file format. The
// reserved field keeps the checksum on an 8-byte boundary without hidden padding: 8 + 8 + 16 + 8 =
// 40 bytes.
struct Header {
  char magic[8];
  std::uint64_t key;
  std::int32_t pixels, width, height, reserved;
  std::uint64_t checksum;
};

// A fast 64-bit hash of the pixels, eight bytes at a time.
std::uint64_t checksumOf(const std::uint8_t* data, std::size_t size) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, data + i, 8);
    h = (h ^ v) * 0xff51afd7ed558ccdull;
    h ^= h >> 29;
  }
  // Bytes left over after the 8-byte steps: a 3 x 3 picture has 36, so four steps and then four
  // single bytes.
  for (; i < size; ++i) h = (h ^ data[i]) * 0x100000001b3ull;
  return h;
}

}  // namespace

std::filesystem::path PictureDiskCache::defaultFolder() {
  // Relative XDG paths are invalid by the XDG rules and are ignored.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && std::filesystem::path(xdg).is_absolute())
    return std::filesystem::path(xdg) / "mopo" / "pictures";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".cache" / "mopo" / "pictures";
  return {};
}

std::filesystem::path PictureDiskCache::fileFor(std::uint64_t key, int pixels) const {
  char name[48];
  // Key 0xab at 256 pixels gives 00000000000000ab-256.pic.
  std::snprintf(name, sizeof name, "%016llx-%d%s", static_cast<unsigned long long>(key), pixels, kExtension);
  return folder_ / name;
}

std::optional<Image> PictureDiskCache::read(std::uint64_t key, int pixels) const {
  if (folder_.empty()) return std::nullopt;
  const std::filesystem::path file = fileFor(key, pixels);
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  // A missing file ends here too, through ec.
  if (ec || size < sizeof(Header) || size > kMaxFileBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  Header h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return std::nullopt;
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.key != key || h.pixels != pixels) return std::nullopt;
  // Checked before the multiplication and the allocation, so a damaged header cannot ask for a
  // huge image.
  if (h.width <= 0 || h.height <= 0 || h.width > 4096 || h.height > 4096) return std::nullopt;
  const std::size_t bytes = static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.height) * 4;
  // The length must match exactly: a 2 x 2 picture is 40 + 16 = 56 bytes.
  if (size != sizeof(Header) + bytes) return std::nullopt;
  Image image(h.width, h.height);
  if (!in.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(bytes))) return std::nullopt;
  if (checksumOf(image.data(), bytes) != h.checksum) return std::nullopt;
  // Failing to renew the time is ignored; the picture is still good.
  std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now(), ec);
  return image;
}

void PictureDiskCache::write(std::uint64_t key, int pixels, const Image& image) const {
  if (folder_.empty() || image.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) return;
  const std::size_t bytes = static_cast<std::size_t>(image.pitch()) * static_cast<std::size_t>(image.height());
  if (sizeof(Header) + bytes > cap_) return;
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.key = key;
  h.pixels = pixels;
  h.width = image.width();
  h.height = image.height();
  h.checksum = checksumOf(image.data(), bytes);
  // Written aside and renamed into place, so a reader never sees half a file.
  const std::filesystem::path file = fileFor(key, pixels);
  std::filesystem::path temp = file;
  // Process and thread are in the name so that two writers of the same picture do not share a
  // temporary file. The ending also differs from kExtension, so counting and trimming pass over
  // it.
  temp += ".tmp" + std::to_string(getpid()) + "-" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(bytes));
    if (!out) {
      out.close();
      std::filesystem::remove(temp, ec);
      return;
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return;
  }
  keepUnderCap(sizeof(Header) + bytes);
}

std::uintmax_t PictureDiskCache::folderBytes() const {
  std::uintmax_t total = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    if (entry.path().extension() != kExtension) continue;
    const std::uintmax_t size = entry.file_size(ec);
    if (!ec) total += size;
  }
  return total;
}

void PictureDiskCache::keepUnderCap(std::uintmax_t written) const {
  std::lock_guard lock(mutex_);
  // A file written over an older one of the same name is counted twice until the next count.
  bytes_ = bytes_ ? *bytes_ + written : folderBytes();
  if (*bytes_ > cap_) trim();
}

void PictureDiskCache::trim() const {
  // Oldest first; files of the same age by name, so every run removes the same ones.
  std::vector<std::tuple<std::filesystem::file_time_type, std::filesystem::path, std::uintmax_t>> files;
  std::uintmax_t total = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    if (entry.path().extension() != kExtension) continue;
    const std::uintmax_t size = entry.file_size(ec);
    if (ec) continue;
    const auto time = entry.last_write_time(ec);
    if (ec) continue;
    files.emplace_back(time, entry.path(), size);
    total += size;
  }
  std::sort(files.begin(), files.end());
  // With a cap of 100 and files of 50, 40 and 30 from oldest to newest, removing the first brings
  // 120 down to 70 and the loop stops.
  for (const auto& [time, path, size] : files) {
    if (total <= cap_) break;
    // Another run may have removed it already; it is gone either way.
    std::filesystem::remove(path, ec);
    total -= size;
  }
  // The fresh sum replaces the running one, which clears double counts and takes in what other
  // processes added or removed.
  bytes_ = total;
}

}  // namespace mopo

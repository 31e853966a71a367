/*
 * Loads art files into one list of pictures, links the uses between them, and renders a picture by
 * id. A PictureId is an index into pictures_, and fileHashes_ and fromFolder_ run parallel to it.
 * load() holds loading_ exclusively while it reads palettes, then pictures, then calls link().
 * render(), renderSize(), renderRows(), fromFolder() and contentKey() take it shared, so they can
 * overlap each other but not a load; find(), picture(), unitSize() and image() take no lock. A bad
 * file is reported and the others still load.
 */
#include "engine/render/vector/PictureLibrary.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/render/vector/PictureRenderer.h"

namespace mopo::vector {
namespace {

// FNV-1a: stable from build to build, so keys made by one run are found by the next.
std::uint64_t hashText(std::string_view text, std::uint64_t h = 0xcbf29ce484222325ull) {
  // Passing an earlier hash as h continues it, so hashing a and then b equals hashing their joined
  // text. The unsigned type keeps bytes above 127 from being sign-extended.
  for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

bool readFile(const std::filesystem::path& path, std::string& text) {
  // Binary mode, so the hashes see the bytes as stored. An empty file counts as read.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return !in.bad();
}

// Calls fn on every "use" layer, groups included, depth first in drawing order.
void forEachUse(std::vector<Layer>& layers, const std::string& where,
                const std::function<void(UseLayer&, const std::string&)>& fn) {
  for (Layer& layer : layers) {
    std::string here = where + " / " + layer.label;
    if (auto* use = std::get_if<UseLayer>(&layer.content)) fn(*use, here);
    if (auto* group = std::get_if<GroupLayer>(&layer.content)) forEachUse(group->layers, here, fn);
  }
}

void forEachUse(const std::vector<Layer>& layers, const std::function<void(const UseLayer&)>& fn) {
  for (const Layer& layer : layers) {
    if (auto* use = std::get_if<UseLayer>(&layer.content)) fn(*use);
    if (auto* group = std::get_if<GroupLayer>(&layer.content)) forEachUse(group->layers, fn);
  }
}

}  // namespace

bool PictureLibrary::loadFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  if (ec) {
    report("art folder " + folder.string() + " cannot be read: " + ec.message());
    return false;
  }
  // Directory order is unspecified, while the folder hash and the winner between duplicate names
  // both depend on file order.
  std::sort(files.begin(), files.end());
  std::vector<Source> sources;
  bool ok = true;
  for (const auto& path : files) {
    Source s{path.filename().string(), {}};
    if (!readFile(path, s.text)) {
      report(s.name + ": cannot be read");
      ok = false;
      continue;
    }
    sources.push_back(std::move(s));
  }
  // load() stands first so that the readable files are loaded even when another one failed.
  return load(sources, true) && ok;
}

bool PictureLibrary::loadText(std::string_view json, const std::string& fileName) {
  return load({{fileName, std::string(json)}}, false);
}

bool PictureLibrary::fromFolder(PictureId id) const {
  std::shared_lock lock(loading_);
  return picture(id) && fromFolder_[static_cast<std::size_t>(id.index)];
}

std::uint64_t PictureLibrary::contentKey(PictureId id) const {
  std::shared_lock lock(loading_);
  const Picture* p = picture(id);
  if (!p) return 0;
  const std::uint64_t own = fileHashes_[static_cast<std::size_t>(id.index)];
  // The name and text of each file loaded from a folder feed folderHash_, so editing one changes
  // the keys of all pictures; this matters because a picture may draw pictures or use colours from
  // other files. The picture's own file hash and name then tell the keys apart.
  return hashText(p->name, hashText(std::string_view(reinterpret_cast<const char*>(&own), sizeof own), folderHash_));
}

bool PictureLibrary::load(const std::vector<Source>& sources, bool folder) {
  std::unique_lock lock(loading_);
  if (folder)
    for (const Source& s : sources) folderHash_ = hashText(s.text, hashText(s.name, folderHash_));
  std::size_t errorsBefore = errors_.size();
  std::vector<bool> usable(sources.size(), true);
  // Palettes first: a picture may use a colour named in any file.
  for (std::size_t i = 0; i < sources.size(); ++i) {
    try {
      // parsePalette() finishes before the loop body runs, so a file that throws adds no colours.
      for (const auto& [name, color] : parsePalette(sources[i].text, sources[i].name)) {
        auto [it, added] = paletteOrigin_.try_emplace(name, sources[i].name);
        // Repeating a name with the same colour is accepted; with another colour the first
        // definition stays.
        if (!added && !(palette_[name] == color)) {
          report(sources[i].name + ": palette colour '" + name + "' is already defined differently in " +
                 it->second);
          continue;
        }
        palette_[name] = color;
      }
    } catch (const PictureError& e) {
      report(e.what());
      usable[i] = false;
    }
  }
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (!usable[i]) continue;
    std::vector<Picture> parsed;
    try {
      parsed = parsePictures(sources[i].text, sources[i].name, palette_);
    } catch (const PictureError& e) {
      report(e.what());
      continue;
    }
    const std::uint64_t textHash = hashText(sources[i].text);
    for (Picture& p : parsed) {
      if (auto it = byName_.find(p.name); it != byName_.end()) {
        report(p.file + ": picture '" + p.name + "' is already defined in " + pictures_[it->second].file);
        continue;
      }
      // The index is the size before the push, and the three lists below must grow together. The
      // name is copied here, before p is moved from.
      byName_.emplace(p.name, static_cast<int>(pictures_.size()));
      pictures_.push_back(std::move(p));
      fileHashes_.push_back(textHash);
      fromFolder_.push_back(folder);
    }
  }
  link();
  // Errors from link() count too; those of earlier loads do not.
  return errors_.size() == errorsBefore;
}

// Points every "use" at its picture and cuts uses that would draw a picture inside itself.
void PictureLibrary::link() {
  for (std::size_t i = 0; i < pictures_.size(); ++i)
    linkLayers(i, pictures_[i].layers, pictures_[i].file + ": picture '" + pictures_[i].name + "'");
}

void PictureLibrary::linkLayers(std::size_t owner, std::vector<Layer>& layers, const std::string& where) {
  forEachUse(layers, where, [&](UseLayer& use, const std::string& here) {
    if (use.index >= 0) return;
    auto it = byName_.find(use.picture);
    if (it == byName_.end()) {
      report(here + ": no picture named '" + use.picture + "'");
      use.index = -2;  // reported; stays undrawn without repeating the message on the next load
      return;
    }
    use.index = it->second;
    // The index is set first so that the walk follows the new link. Testing each link as it is
    // made keeps cycles out: if A uses B and B uses A, A's link is made first and holds, then the
    // walk from B goes to A and back to B, so B's use is cut.
    if (reachesItself(owner)) {
      report(here + ": using '" + use.picture + "' would draw '" + pictures_[owner].name + "' inside itself");
      use.index = -2;
    }
  });
}

// Walks the linked uses with an explicit stack. The start is not marked as seen, since meeting it
// again is the answer; a picture reached by two routes is walked once and is no cycle.
bool PictureLibrary::reachesItself(std::size_t start) const {
  std::vector<bool> seen(pictures_.size(), false);
  std::vector<std::size_t> todo{start};
  bool found = false;
  while (!todo.empty() && !found) {
    std::size_t current = todo.back();
    todo.pop_back();
    forEachUse(pictures_[current].layers, [&](const UseLayer& use) {
      if (use.index < 0) return;
      auto next = static_cast<std::size_t>(use.index);
      if (next == start) found = true;
      if (!seen[next]) {
        seen[next] = true;
        todo.push_back(next);
      }
    });
  }
  return found;
}

void PictureLibrary::report(const std::string& message) {
  log::error(message);
  errors_.push_back(message);
}

std::optional<PictureId> PictureLibrary::find(std::string_view name) const {
  auto it = byName_.find(name);
  if (it == byName_.end()) return std::nullopt;
  return PictureId{it->second};
}

// Takes no lock, as callers here may already hold one. A load adds to pictures_, so the pointer
// should not be kept across one.
const Picture* PictureLibrary::picture(PictureId id) const {
  if (id.index < 0 || static_cast<std::size_t>(id.index) >= pictures_.size()) return nullptr;
  return &pictures_[static_cast<std::size_t>(id.index)];
}

Vec2 PictureLibrary::unitSize(PictureId id) const {
  const Picture* p = picture(id);
  return p ? p->size : Vec2();
}

// Neither reads nor fills cache_, unlike image(), so the shared lock is enough here.
Image PictureLibrary::render(PictureId id, int pixelSize) const {
  std::shared_lock lock(loading_);
  if (!picture(id)) return none_;
  PictureRenderer renderer(pictures_);
  return renderer.rasterise(static_cast<std::size_t>(id.index), std::clamp(pixelSize, 1, kMaxPixelSize));
}

// Uses the same clamp as renderRows(), so both work from the same size.
std::pair<int, int> PictureLibrary::renderSize(PictureId id, int pixelSize) const {
  std::shared_lock lock(loading_);
  const Picture* p = picture(id);
  if (!p) return {0, 0};
  auto size = PictureRenderer::rasterSize(p->size, std::clamp(pixelSize, 1, kMaxPixelSize));
  return {size.width, size.height};
}

void PictureLibrary::renderRows(PictureId id, int pixelSize, int rowBegin, int rowEnd, Image& into) const {
  std::shared_lock lock(loading_);
  if (!picture(id)) return;
  PictureRenderer renderer(pictures_);
  renderer.rasteriseRows(static_cast<std::size_t>(id.index), std::clamp(pixelSize, 1, kMaxPixelSize), rowBegin,
                         rowEnd, into);
}

// Fills cache_ without a lock, so calls must not overlap one another or a load.
const Image& PictureLibrary::image(PictureId id, int pixelSize) {
  if (!picture(id)) return none_;
  // Clamped before the key is made, so sizes 0 and 1 share one entry.
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  auto key = std::make_pair(id.index, pixelSize);
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    PictureRenderer renderer(pictures_);
    it = cache_.emplace(key, renderer.rasterise(static_cast<std::size_t>(id.index), pixelSize)).first;
  }
  return it->second;
}

}  // namespace mopo::vector

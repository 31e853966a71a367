#pragma once
// All the game's pictures, read from the art files at start. Look pictures up by name once, keep the
// PictureId, and ask for images by id: each (picture, pixel size) is rasterised once and then cached.
// Load and look up from one thread; render() and its kin may run on other threads meanwhile (loading
// waits for renders in progress to finish).
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/vector/Picture.h"
#include "engine/render/vector/PictureParser.h"

namespace mopo::vector {

// Ids count up from 0 in load order and stay valid for the library's lifetime.
struct PictureId {
  int index = -1;
  bool valid() const { return index >= 0; }
  auto operator<=>(const PictureId&) const = default;
};

class PictureLibrary {
 public:
  static constexpr int kMaxPixelSize = 4096;

  // Adds every *.json file in `folder`, in name order. Palettes of all files are merged first, so
  // any file may use any palette colour. Each problem is logged and kept in errors(); a broken file
  // adds no pictures, a "use" of an unknown picture draws nothing. True when nothing went wrong.
  bool loadFolder(const std::filesystem::path& folder);
  // The same for one file's text; `fileName` only names it in messages.
  bool loadText(std::string_view json, const std::string& fileName);

  const std::vector<std::string>& errors() const { return errors_; }

  // For start-up code: find by name once, then keep the id.
  std::optional<PictureId> find(std::string_view name) const;
  std::size_t size() const { return pictures_.size(); }
  // Every picture, indexed by PictureId::index; for drawing with a PictureRenderer directly.
  std::span<const Picture> pictures() const { return pictures_; }
  // Nothing for an id this library did not hand out.
  const Picture* picture(PictureId id) const;
  // The design box in units, or zero for an unknown id.
  Vec2 unitSize(PictureId id) const;

  // The picture with its longer side `pixelSize` pixels (clamped to 1..kMaxPixelSize), the other
  // side keeping the aspect. The reference stays valid for the library's lifetime; an unknown id
  // gives an empty image.
  // The picture rasterised afresh, with no caching; safe to call from several threads at once, also
  // while pictures are added.
  Image render(PictureId id, int pixelSize) const;
  // The size render() gives, and rows of it drawn into `into` (of that size); as safe as render().
  std::pair<int, int> renderSize(PictureId id, int pixelSize) const;
  // A key that changes whenever what the picture is drawn from may have: every file loaded as a
  // folder (any may hold a palette colour or a picture it uses) and the picture's own file. Zero for
  // an unknown id; as safe as render().
  std::uint64_t contentKey(PictureId id) const;
  // True for pictures of files loaded as a folder (the art files), false for generated ones.
  bool fromFolder(PictureId id) const;
  void renderRows(PictureId id, int pixelSize, int rowBegin, int rowEnd, Image& into) const;
  const Image& image(PictureId id, int pixelSize);

 private:
  struct Source {
    std::string name;
    std::string text;
  };
  bool load(const std::vector<Source>& sources, bool folder);
  void link();
  void linkLayers(std::size_t owner, std::vector<Layer>& layers, const std::string& where);
  bool reachesItself(std::size_t start) const;
  void report(const std::string& message);

  // Held shared by the render calls, which may be on other threads, and alone while loading.
  mutable std::shared_mutex loading_;
  std::vector<Picture> pictures_;
  std::vector<std::uint64_t> fileHashes_;  // per picture, of the text of the file it came from
  std::vector<bool> fromFolder_;            // per picture
  std::uint64_t folderHash_ = 0;           // of every file loaded as a folder
  std::map<std::string, int, std::less<>> byName_;
  Palette palette_;
  std::map<std::string, std::string, std::less<>> paletteOrigin_;  // colour name -> file, for clashes
  std::vector<std::string> errors_;
  std::map<std::pair<int, int>, Image> cache_;
  Image none_;
};

}  // namespace mopo::vector

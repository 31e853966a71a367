#pragma once
// Draws a scene through a back-end: the frame drawer for windows and off-screen captures alike.
//
// Each frame: clear with the camera's background colour; the World pass through the camera (live
// drawables by sorting order, then creation order); the full-screen passes of components that want
// one; the Ui pass on the 1280x720 canvas fitted to the output; then the overlays. Pictures are
// rasterised at the pixel size they are drawn at (bucketed) and kept as textures; those about to come
// on screen are rasterised ahead in the background.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Fonts.h"
#include "engine/render/FrameContents.h"
#include "engine/render/PictureTextures.h"
#include "engine/render/RasterGate.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Screen.h"
#include "engine/render/TextCache.h"

namespace mopo {

class ParallelFor;
class PictureSource;

struct RendererConfig {
  PictureSource* pictures = nullptr;  // not owned; without one, pictures draw nothing
  FontPaths fonts;
  std::size_t textCacheSize = TextCache::kDefaultCapacity;
};

class Renderer final : public FrameDrawer, public DrawContext {
 public:
  explicit Renderer(std::unique_ptr<RenderBackend> backend, RendererConfig config = {});
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws the frame into the back-end's output; presenting is the window's business.
  void draw(Scene& scene) override;

  // Becomes the engine's drawer and hands components the Screen it keeps current.
  void install(Engine& engine);
  void uninstall(Engine& engine);
  const Screen& screen() const { return screen_; }
  RenderBackend& backend() { return *backend_; }

  // Drawn on the canvas after the Ui pass (debug read-outs, the cursor).
  using Overlay = std::function<void(DrawContext&)>;
  void addOverlay(Overlay overlay) { overlays_.push_back(std::move(overlay)); }

  struct FrameStats {
    int pictures = 0;
    int texts = 0;
    int rects = 0;
  };
  const FrameStats& lastFrame() const { return stats_; }
  // Where the last draw's time went, in seconds: recording the frame (and noting new pictures), the
  // pictures it waited for and drawing it again with them, and the back-end carrying it out.
  struct DrawTimings {
    double collect = 0;
    double prepare = 0;
    double redraw = 0;
    double finish = 0;
    int picturesMade = 0;  // rasterised for this frame, while it waited
    int textsMade = 0;     // rendered this frame, ahead or on screen
  };
  const DrawTimings& lastDrawTimings() const { return drawTimings_; }
  const PictureTextures& pictureTextures() const { return pictures_; }
  const TextCache& textCache() const { return texts_; }

  // DrawContext.
  DrawPass pass() const override { return pass_; }
  PictureId picture(std::string_view name) override;
  Vec2 pictureSize(PictureId id) const override;
  void drawPicture(PictureId id, const Affine& transform, Vec2 size, Color tint, float fill = 1.f,
                   bool flipX = false, bool flipY = false) override;
  void expectPicture(PictureId id, const Affine& transform, Vec2 size) override;
  void fillRect(const Affine& transform, Vec2 size, Color color) override;
  bool fillRoundedRect(const Affine& transform, Vec2 size, float radius, Color color) override;
  void drawText(std::string_view text, const Affine& transform, Vec2 box, const TextStyle& style) override;
  Vec2 measureText(std::string_view text, const TextStyle& style) override;
  void pushClip(const Rect& rect) override;
  void popClip() override;

 private:
  class ScreenTarget;
  // A box in a transform's local space (y up) and the part of the texture it shows.
  struct Box {
    float left, bottom, right, top;
  };

  void drawFrame(Scene& scene);
  void beginPass(DrawPass pass, const Affine& toPixels);
  void endPass();
  void drawBox(const Texture* texture, const Affine& toPixels, const Box& box, const TexCoords& uv, Color color);
  void applyClip();
  // True when the box, taken to pixels, lies wholly outside the output grown on each side by
  // `margin` times its size.
  bool outsideOutput(const Affine& toPixels, const Box& box, float margin = 0.f) const;
  // The longer side in pixels a picture is rasterised at to be drawn with `size` under `toPixels`;
  // zero when it would not be drawn at all.
  float rasterPixels(PictureId id, const Affine& toPixels, Vec2 size) const;

  std::unique_ptr<RenderBackend> backend_;
  PictureSource* source_;
  Fonts fonts_;
  RasterGate rasterGate_;  // before pictures_: their background thread waits at it
  PictureTextures pictures_;
  TextCache texts_;
  std::unique_ptr<ScreenTarget> target_;
  Screen screen_;
  FrameContents contents_;
  std::vector<Overlay> overlays_;
  std::set<std::string, std::less<>> warnedPictures_;
  // White rounded boxes by pixel width, height and radius, tinted when drawn.
  std::map<std::array<int, 3>, std::unique_ptr<Texture>> roundedBoxes_;
  const Texture* roundedBox(int w, int h, int rKey);
  bool textOutsideOutput(std::string_view text, const Affine& toPixels, Vec2 box, const TextStyle& style) const;
  bool fillUprightRoundedRect(const Affine& toPixels, Vec2 size, float radiusPixels, Color color);

  bool collecting_ = false;  // note pictures not rasterised yet instead of drawing them
  bool textAheadThisFrame_ = false;  // a hidden text was rendered ahead this frame
  std::vector<std::pair<PictureId, float>> wanted_;
  std::vector<std::pair<std::string, TextRaster>> wantedTexts_;  // rendered while pictures rasterise
  std::unique_ptr<ParallelFor> rasterPool_;

  DrawPass pass_ = DrawPass::World;
  Affine toPixels_;
  std::vector<PixelRect> clips_;
  bool clippedOut_ = false;
  FrameStats stats_;
  DrawTimings drawTimings_;
};

// Pass-to-pixel transforms: world units through a camera pose, canvas units through the fitted canvas.
Affine worldToPixels(Vec2 eye, float orthographicSize, Screen screen);
Affine canvasToPixels(const CanvasMapping& canvas);

}  // namespace mopo

#pragma once
// A drawing context that draws nothing: headless runs and tests hand it to drawables. It resolves
// pictures through a picture source when it has one, counts what it was asked to draw, and measures
// text with a fixed per-character estimate (no fonts are loaded).
#include <set>
#include <string>

#include "engine/render/DrawContext.h"

namespace mopo {

class PictureSource;

class NullDrawContext final : public DrawContext {
 public:
  explicit NullDrawContext(DrawPass pass = DrawPass::World, PictureSource* pictures = nullptr)
      : pass_(pass), pictures_(pictures) {}

  struct Counts {
    int pictures = 0;
    int rects = 0;
    int texts = 0;
    int clipDepth = 0;
  };
  const Counts& counts() const { return counts_; }
  void setPass(DrawPass pass) { pass_ = pass; }

  DrawPass pass() const override { return pass_; }
  PictureId picture(std::string_view name) override;
  Vec2 pictureSize(PictureId id) const override;
  void drawPicture(PictureId, const Affine&, Vec2, Color, float = 1.f, bool = false, bool = false) override {
    ++counts_.pictures;
  }
  void fillRect(const Affine&, Vec2, Color) override { ++counts_.rects; }
  void drawText(std::string_view, const Affine&, Vec2, const TextStyle&) override { ++counts_.texts; }
  Vec2 measureText(std::string_view text, const TextStyle& style) override;
  void pushClip(const Rect&) override { ++counts_.clipDepth; }
  void popClip() override {
    if (counts_.clipDepth > 0) --counts_.clipDepth;
  }

 private:
  DrawPass pass_;
  PictureSource* pictures_;
  Counts counts_;
  std::set<std::string, std::less<>> warned_;
};

// The estimate NullDrawContext uses: 0.6 of the size per character, 1.2 of the size per line.
Vec2 estimateTextSize(std::string_view text, float size);

}  // namespace mopo

/*
 * Turns engine colours, images and quads into SDL_Renderer calls. createTexture wraps an SDL
 * texture in the Texture type that drawQuad later casts back to, so drawQuad must only be given
 * textures made here. Blend mode, draw colour and texture tint persist in SDL between calls, so
 * each draw sets the ones it depends on just before drawing.
 */
#include "engine/backends/SdlBackend.h"

#include <cmath>

#include "engine/core/Log.h"

namespace mopo {
namespace {

constexpr float kAxisEpsilon = 1e-3f;

// Clamping first keeps the cast from wrapping; 0.5 becomes 127.5 and rounds to 128.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.f)); }
SDL_Color toSdl(Color c) { return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}; }

class SdlTexture final : public Texture {
 public:
  SdlTexture(SDL_Texture* texture, int w, int h) : Texture(w, h), texture_(texture) {}
  ~SdlTexture() override { SDL_DestroyTexture(texture_); }
  SDL_Texture* get() const { return texture_; }

 private:
  SDL_Texture* texture_;
};

}  // namespace

Screen SdlBackend::size() const {
  int w = 0, h = 0;
  // A failed query or an empty output gives a default Screen.
  if (SDL_GetRendererOutputSize(sdl_, &w, &h) != 0 || w <= 0 || h <= 0) return {};
  return {w, h};
}

std::unique_ptr<Texture> SdlBackend::createTexture(const Image& image) {
  if (image.empty()) return nullptr;
  SDL_Texture* t = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width(), image.height());
  if (!t) {
    log::error(std::string("cannot make a texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_UpdateTexture(t, nullptr, image.data(), image.pitch());
  // Set once here, because the textured paths of drawQuad never set a blend mode and the
  // renderer's own applies only to untextured drawing.
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return std::make_unique<SdlTexture>(t, image.width(), image.height());
}

void SdlBackend::clear(Color color) {
  SDL_Color c = toSdl(color);
  SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, 255);
  SDL_RenderClear(sdl_);
}

void SdlBackend::drawQuad(const Texture* texture, const QuadCorners& q, const TexCoords& uv, Color color) {
  SDL_Color c = toSdl(color);
  SDL_Texture* tex = texture ? static_cast<const SdlTexture*>(texture)->get() : nullptr;
  Vec2 tl = q.topLeft, tr = q.topRight, bl = q.bottomLeft, br = q.bottomRight();
  // Strict comparisons send mirrored or zero-sized quads to the triangle path, as does a reversed
  // uv range, since the copy call's rectangles cannot express a flip.
  bool upright = std::fabs(tr.y - tl.y) < kAxisEpsilon && std::fabs(bl.x - tl.x) < kAxisEpsilon && tl.x < tr.x &&
                 tl.y < bl.y && uv.u0 <= uv.u1 && uv.v0 <= uv.v1;
  if (upright) {
    SDL_FRect dst{tl.x, tl.y, tr.x - tl.x, bl.y - tl.y};
    if (!tex) {
      // An opaque fill overwrites what is beneath it, so it needs no blending.
      SDL_SetRenderDrawBlendMode(sdl_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
      SDL_RenderFillRectF(sdl_, &dst);
      return;
    }
    int w = texture->width(), h = texture->height();
    // Texture coordinates become whole texels: u from 0.25 to 0.75 on a 64-wide texture gives x 16
    // and width 32.
    SDL_Rect src{static_cast<int>(std::lround(uv.u0 * w)), static_cast<int>(std::lround(uv.v0 * h)),
                 static_cast<int>(std::lround((uv.u1 - uv.u0) * w)), static_cast<int>(std::lround((uv.v1 - uv.v0) * h))};
    if (src.w <= 0 || src.h <= 0) return;
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_RenderCopyF(sdl_, tex, &src, &dst);
    return;
  }
  const SDL_Vertex v[4] = {
      {{tl.x, tl.y}, c, {uv.u0, uv.v0}},
      {{tr.x, tr.y}, c, {uv.u1, uv.v0}},
      {{br.x, br.y}, c, {uv.u1, uv.v1}},
      {{bl.x, bl.y}, c, {uv.u0, uv.v1}},
  };
  // Both triangles share the diagonal from top left to bottom right.
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
  if (!tex) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(sdl_, tex, v, 4, kIndices, 6);
}

void SdlBackend::fillScreen(Color color) {
  SDL_Color c = toSdl(color);
  // Blending a fully transparent colour would change nothing.
  if (c.a == 0) return;
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
  SDL_RenderFillRect(sdl_, nullptr);
}

void SdlBackend::setClip(const PixelRect* rect) {
  if (!rect) {
    SDL_RenderSetClipRect(sdl_, nullptr);
    return;
  }
  SDL_Rect r{rect->x, rect->y, rect->w, rect->h};
  SDL_RenderSetClipRect(sdl_, &r);
}

}  // namespace mopo

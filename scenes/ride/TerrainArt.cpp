/*
 * Turns a surface line into ground that can be ridden on and seen. The line becomes an edge
 * collider, and is also cut into chunks, each drawn by a vector picture written as JSON text and
 * loaded into the picture library. Both the picture text and the placing of the sprites take their
 * boxes from the same chunk calculation, so the two agree. Plain earth is then set below each
 * picture, coloured from the same gradient. Surface points must be non-empty and run left to
 * right.
 */
#include "scenes/ride/TerrainArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/vector/PictureLibrary.h"
#include "game/ride/RideNames.h"
#include "scenes/ride/GroundFill.h"

namespace mopo {
namespace {

// World positions are multiplied by this on their way into picture text, so 0.07 m becomes 7
// units.
constexpr float kUnits = 100.f;  // design units per metre, the sprites' default scale

// Height of the surface at x, by straight lines between its points.
float heightAt(const std::vector<Vec2>& s, float x) {
  // Beyond either end the end height carries on flat, which the chunk margins rely on. These two
  // returns also keep the search below from landing on the first point or past the last, so the
  // step back to the previous point is valid.
  if (x <= s.front().x) return s.front().y;
  if (x >= s.back().x) return s.back().y;
  auto it = std::lower_bound(s.begin(), s.end(), x, [](const Vec2& p, float v) { return p.x < v; });
  const Vec2 b = *it;
  const Vec2 a = *(it - 1);
  const float t = b.x == a.x ? 0.f : (x - a.x) / (b.x - a.x);
  return a.y + (b.y - a.y) * t;
}

// One decimal of a design unit is a millimetre in the world, fine enough for seams while keeping
// the text short.
std::string num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// Two points come out as [[0.0,1.5],[2.0,-3.0]]; an empty list gives [].
std::string pointList(const std::vector<Vec2>& pts) {
  std::string out = "[";
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if (i) out += ",";
    out += "[" + num(pts[i].x) + "," + num(pts[i].y) + "]";
  }
  return out + "]";
}

// A small repeatable hash for where the pebbles go.
float hash01(int i) {
  // Unsigned arithmetic wraps, so overflow is well defined and an index gives the same value on
  // each run. The low 16 bits are scaled to 0..1, both ends included.
  unsigned h = static_cast<unsigned>(i) * 2654435761u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xffffu) / 65535.f;
}

// The dirt's colour at a height: the pictures' one gradient from the surface's top to its deepest dirt.
Color dirtAt(float y, float top, float bottom) {
  const Color light = Color::rgb(0xC98A4B), dirt = Color::rgb(0xA0612F), dark = Color::rgb(0x6B3A1C);
  // With top 2 and bottom -8, height -5 gives t = 0.7, a little over halfway from dirt to dark. A
  // range without height counts as deepest. The 0.35 stop has to match the gradient written into
  // the pictures.
  const float t = top > bottom ? std::clamp((top - y) / (top - bottom), 0.f, 1.f) : 1.f;
  auto mix = [](Color a, Color b, float k) {
    return Color{a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, 1.f};
  };
  return t < 0.35f ? mix(light, dirt, t / 0.35f) : mix(dirt, dark, (t - 0.35f) / 0.65f);
}

// Rounds up so a remainder gets its own chunk: 50 m at a width of 12 gives 5. The minimum of one
// means the placements are never empty.
int chunkCount(const std::vector<Vec2>& surface, const TerrainLook& look) {
  return std::max(1, static_cast<int>(std::ceil((surface.back().x - surface.front().x) / look.chunkWidth)));
}

// One picture's stretch of ground: the surface inside it, a hair wider so neighbours overlap instead of
// leaving a seam, and the box the picture fills.
struct Chunk {
  float ea = 0, eb = 0;
  std::vector<Vec2> top;
  float bottom = 0, roof = 0;
  Vec2 centre;
};

// The last chunk stops at the surface's end and may be narrower than the rest. Its box reaches
// from the look's depth under the chunk's lowest point to just above its highest, so boxes differ
// in height between chunks.
Chunk chunkOf(const std::vector<Vec2>& surface, const TerrainLook& look, int c) {
  Chunk k;
  const float a = surface.front().x + c * look.chunkWidth;
  const float b = std::min(surface.back().x, a + look.chunkWidth);
  k.ea = a - 0.03f, k.eb = b + 0.03f;
  k.top.push_back({k.ea, heightAt(surface, k.ea)});
  // Strictly inside only, since both edges are added separately with interpolated heights; a point
  // lying on an edge would otherwise appear twice.
  for (const Vec2& p : surface)
    if (p.x > k.ea && p.x < k.eb) k.top.push_back(p);
  k.top.push_back({k.eb, heightAt(surface, k.eb)});
  float hi = k.top.front().y, lo = k.top.front().y;
  for (const Vec2& p : k.top) hi = std::max(hi, p.y), lo = std::min(lo, p.y);
  k.bottom = lo - look.depth;
  k.roof = hi + 0.4f;  // room for the grass blades above the line
  k.centre = {(k.ea + k.eb) * 0.5f, (k.roof + k.bottom) * 0.5f};
  return k;
}

std::string chunkName(const std::string& prefix, int c) { return prefix + "_" + std::to_string(c); }

// Where each picture goes, without writing the pictures: a scene built again reuses them.
std::vector<std::pair<std::string, Vec2>> terrainPlacements(const std::string& prefix, const std::vector<Vec2>& surface,
                                                            const TerrainLook& look) {
  // Order and centres match what the JSON writer produces, because both walk the same chunks.
  std::vector<std::pair<std::string, Vec2>> out;
  for (int c = 0, n = chunkCount(surface, look); c < n; ++c) out.push_back({chunkName(prefix, c), chunkOf(surface, look, c).centre});
  return out;
}

// Under each picture, earth of the colour the picture ends in, reaching far below any view (a zoomed-out
// or upright camera sees tens of metres under the ground).
void addDeepEarth(Scene& scene, GameObject& ground, const std::vector<Vec2>& surface, const TerrainLook& look) {
  // The same top and bottom as the pictures' gradient; a different range here would show as a
  // colour step under the pictures.
  float top = surface.front().y, bottom = surface.front().y;
  for (const Vec2& p : surface) top = std::max(top, p.y), bottom = std::min(bottom, p.y);
  bottom -= look.depth;
  const float x0 = surface.front().x, x1 = surface.back().x;
  const int chunks = std::max(1, static_cast<int>(std::ceil((x1 - x0) / look.chunkWidth)));
  for (int c = 0; c < chunks; ++c) {
    const float a = x0 + c * look.chunkWidth - 0.03f;
    const float b = std::min(x1, x0 + (c + 1) * look.chunkWidth) + 0.03f;
    float lo = std::min(heightAt(surface, a), heightAt(surface, b));
    for (const Vec2& p : surface)
      if (p.x > a && p.x < b) lo = std::min(lo, p.y);
    // Equals the bottom of this chunk's picture, so the margins and the lowest-point search must
    // stay in step with chunkOf.
    const float picturesEnd = lo - look.depth;
    GameObject& earth = scene.createObject("deep" + std::to_string(c), &ground);
    // Raised 0.05 m above the picture's end so the two overlap rather than meet on a bare line.
    earth.setLocalPosition({(a + b) * 0.5f, picturesEnd + 0.05f, 0});
    auto& fill = earth.addComponent<GroundFill>();
    fill.width = b - a;
    // For heights 0 to 2 and a depth of 4, the range is 2 to -4; a chunk whose lowest point is 1
    // ends at -3, so its earth takes t = 0.83, not the darkest colour.
    fill.color = dirtAt(picturesEnd, top, bottom);
    fill.order = look.order;
  }
}

}  // namespace

// Writes one picture per chunk; placements may be null, otherwise each name and centre is appended
// to it.
std::string terrainPicturesJson(const std::string& prefix, const std::vector<Vec2>& surface, const TerrainLook& look,
                                std::vector<std::pair<std::string, Vec2>>* placements) {
  std::ostringstream js;
  js << "{\"comment\": \"generated ground of " << prefix << "\", \"pictures\": {";
  // One gradient for the whole ground, in world heights, so neighbouring pictures match at their seams.
  float worldTop = surface.front().y, worldBottom = surface.front().y;
  for (const Vec2& p : surface) worldTop = std::max(worldTop, p.y), worldBottom = std::min(worldBottom, p.y);
  worldBottom -= look.depth;
  const int chunks = chunkCount(surface, look);
  for (int c = 0; c < chunks; ++c) {
    const Chunk chunk = chunkOf(surface, look, c);
    const std::vector<Vec2>& top = chunk.top;
    const float ea = chunk.ea, eb = chunk.eb, bottom = chunk.bottom;
    const Vec2 centre = chunk.centre;
    const Vec2 size{(eb - ea) * kUnits, (chunk.roof - bottom) * kUnits};
    // Relative to the picture's centre, with y negated because picture coordinates grow downwards.
    auto toUnits = [&](Vec2 p) { return Vec2{(p.x - centre.x) * kUnits, -(p.y - centre.y) * kUnits}; };

    std::vector<Vec2> line;
    for (const Vec2& p : top) line.push_back(toUnits(p));
    std::vector<Vec2> fill = line;
    // The outline closes 0.1 m below the box, so the dirt covers the picture's bottom edge.
    fill.push_back(toUnits({eb, bottom - 0.1f}));
    fill.push_back(toUnits({ea, bottom - 0.1f}));
    std::vector<Vec2> stratum;
    for (const Vec2& p : top) stratum.push_back(toUnits({p.x, p.y - 0.75f}));

    // The world range in this chunk's own units: with a centre at height 0 and the top at 2, topY
    // is -200.
    const float topY = toUnits({0, worldTop}).y, botY = toUnits({0, worldBottom}).y;
    const std::string name = chunkName(prefix, c);
    if (c) js << ",";
    js << "\"" << name << "\": {\"size\": [" << num(size.x) << "," << num(size.y) << "], \"layers\": [";
    js << "{\"type\": \"polygon\", \"name\": \"dirt\", \"points\": " << pointList(fill)
       << ", \"fill\": {\"linear\": [0," << num(topY) << ",0," << num(botY)
       << "], \"stops\": [[0, \"dirt_light\"], [0.35, \"dirt\"], [1, \"dirt_dark\"]]}},";
    js << "{\"type\": \"polyline\", \"name\": \"stratum\", \"points\": " << pointList(stratum)
       << ", \"stroke\": {\"color\": \"dirt_dark@0.35\", \"width\": 22, \"join\": \"round\", \"cap\": \"round\"}},";
    // Pebbles scattered through the dirt.
    for (int k = 0; k < 7; ++k) {
      const float px = ea + (eb - ea) * hash01(c * 31 + k);
      // At a depth of 5, pebbles lie 1.2 to 4.2 m under the surface, clear of the grass and the
      // bottom edge.
      const float py = heightAt(surface, px) - 1.2f - (look.depth - 2.f) * hash01(c * 57 + k * 3 + 1);
      const Vec2 u = toUnits({px, py});
      const float r = 10.f + 16.f * hash01(c * 13 + k * 7 + 2);
      js << "{\"type\": \"ellipse\", \"center\": [" << num(u.x) << "," << num(u.y) << "], \"rx\": " << num(r * 1.4f)
         << ", \"ry\": " << num(r) << ", \"fill\": \"dirt_dark@0.45\"},";
    }
    // Ink is 40 wide under a green of 30, leaving a 5-unit outline on each side.
    js << "{\"type\": \"polyline\", \"name\": \"grass edge\", \"points\": " << pointList(line)
       << ", \"stroke\": {\"color\": \"ink\", \"width\": 40, \"join\": \"round\", \"cap\": \"round\"}},";
    js << "{\"type\": \"polyline\", \"name\": \"grass\", \"points\": " << pointList(line)
       << ", \"stroke\": {\"color\": \"green\", \"width\": 30, \"join\": \"round\", \"cap\": \"round\"}},";
    std::vector<Vec2> shine;
    for (const Vec2& p : top) shine.push_back(toUnits({p.x, p.y + 0.07f}));
    js << "{\"type\": \"polyline\", \"name\": \"grass shine\", \"points\": " << pointList(shine)
       << ", \"stroke\": {\"color\": \"green_light\", \"width\": 9, \"join\": \"round\", \"cap\": \"round\"}}";
    js << "]}";
    if (placements) placements->push_back({name, centre});
  }
  js << "}}";
  return js.str();
}

GameObject& buildTerrain(Scene& scene, const std::string& name, const std::vector<Vec2>& surface,
                         const TerrainLook& look) {
  GameObject& ground = scene.createObject(name);
  ground.setTag(ridenames::GroundTag);
  // Right to left: the solid side of an edge chain is to the right of its direction.
  std::vector<Vec2> chain(surface.rbegin(), surface.rend());
  // The reversal above gives the right direction only if the surface itself runs left to right.
  auto& edge = ground.addComponent<EdgeCollider2D>(std::move(chain));
  edge.setFriction(1.f);

  const std::string prefix = "terrain_" + name;
  const auto placements = terrainPlacements(prefix, surface, look);
  // The first picture stands for the whole set, so a name must stay with one surface and look. A
  // failed load is logged, and the collider and pieces are still built.
  if (auto* art = scene.engine().services().get<vector::PictureLibrary>(); art && !art->find(placements.front().first))
    if (!art->loadText(terrainPicturesJson(prefix, surface, look), prefix + ".json"))
      log::error("ground pictures of " + name + " did not load");
  for (const auto& [picture, centre] : placements) {
    GameObject& piece = scene.createObject(picture, &ground);
    piece.setLocalPosition({centre.x, centre.y, 0});
    piece.addComponent<SpriteRenderer>(picture).order = look.order;
  }
  addDeepEarth(scene, ground, surface, look);
  return ground;
}

}  // namespace mopo

#include "scenes/tracks/TrackMap.h"

// Sections: reading (map, properties, objects, layers) / building (ground, pickups, gates, props) /
// templates.

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/PictureSource.h"
#include "engine/render/SpriteRenderer.h"
#include "game/ride/RideNames.h"
#include "game/tracks/flaganim.h"
#include "game/tracks/maatieto.h"
#include "game/tracks/porttiosa2.h"
#include "game/tracks/porttipivot.h"
#include "game/tracks/pyorita.h"
#include "scenes/ride/Pickups.h"
#include "scenes/ride/TerrainArt.h"
#include "scenes/Assets.h"
#include "scenes/SceneKit.h"

namespace mopo {
namespace {

using kit::clipOf;
using kit::sprite;

using Json = nlohmann::json;

// ---- reading --------------------------------------------------------------------------------------

struct MapError {
  std::string message;
};

[[noreturn]] void fail(std::string message) { throw MapError{std::move(message)}; }

std::string describeObject(const Json& o, const std::string& layer) {
  std::string d = "object";
  if (auto id = o.find("id"); id != o.end() && id->is_number_integer()) d += " " + id->dump();
  if (auto n = o.find("name"); n != o.end() && n->is_string() && !n->get<std::string>().empty())
    d += " \"" + n->get<std::string>() + "\"";
  return d + " in layer \"" + layer + "\"";
}

bool finite(double v) { return std::isfinite(v); }

// JSON integers are 64-bit; one that does not fit an int would wrap, so it is no value at all.
std::optional<int> wholeNumber(const Json& v) {
  if (v.is_number_unsigned()) {
    const std::uint64_t u = v.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(INT_MAX)) return static_cast<int>(u);
  } else if (v.is_number_integer()) {
    const std::int64_t i = v.get<std::int64_t>();
    if (i >= INT_MIN && i <= INT_MAX) return static_cast<int>(i);
  }
  return std::nullopt;
}

// Beyond a float's range a value would turn infinite on its way into the game.
bool fitsFloat(const Json& v) { return v.is_number() && std::fabs(v.get<double>()) <= FLT_MAX; }

// A number as the map has it, for messages (dump is safe: numbers hold no text).
std::string shown(const Json& v) { return v.is_number() ? v.dump() : std::string(v.type_name()); }

double number(const Json& o, const char* key, const std::string& where, std::optional<double> fallback = {}) {
  auto it = o.find(key);
  if (it == o.end()) {
    if (fallback) return *fallback;
    fail(where + ": no \"" + key + "\"");
  }
  if (!it->is_number() || !finite(it->get<double>())) fail(where + ": \"" + key + "\" is not a number");
  return it->get<double>();
}

// Tiled's custom properties: [{"name", "type", "value"}], on the map and on each object.
class Properties {
 public:
  Properties(const Json& owner, std::string where) : where_(std::move(where)) {
    auto it = owner.find("properties");
    if (it == owner.end()) return;
    if (!it->is_array()) fail(where_ + ": \"properties\" is not a list");
    for (const Json& p : *it) {
      if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || !p.contains("value"))
        fail(where_ + ": a property without a name or a value");
      list_.push_back(&p);
    }
  }

  const Json* find(std::string_view name) const {
    for (const Json* p : list_)
      if ((*p)["name"].get<std::string>() == name) return &(*p)["value"];
    return nullptr;
  }
  std::optional<int> integer(std::string_view name) const {
    const Json* v = find(name);
    if (!v) return std::nullopt;
    if (!v->is_number_integer()) fail(where_ + ": property " + std::string(name) + " must be a whole number");
    const std::optional<int> i = wholeNumber(*v);
    if (!i) fail(where_ + ": property " + std::string(name) + " is out of range (" + shown(*v) + ")");
    return i;
  }
  // A whole number in [lo, hi].
  std::optional<int> integer(std::string_view name, int lo, int hi) const {
    const std::optional<int> i = integer(name);
    if (i && (*i < lo || *i > hi))
      fail(where_ + ": property " + std::string(name) + " must be " + std::to_string(lo) + ".." + std::to_string(hi) +
           ", is " + std::to_string(*i));
    return i;
  }
  std::optional<float> real(std::string_view name) const {
    const Json* v = find(name);
    if (!v) return std::nullopt;
    if (!v->is_number()) fail(where_ + ": property " + std::string(name) + " must be a number");
    if (!fitsFloat(*v)) fail(where_ + ": property " + std::string(name) + " is out of range (" + shown(*v) + ")");
    return v->get<float>();
  }
  std::optional<bool> flag(std::string_view name) const {
    const Json* v = find(name);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) fail(where_ + ": property " + std::string(name) + " must be true or false");
    return v->get<bool>();
  }
  std::optional<std::string> text(std::string_view name) const {
    const Json* v = find(name);
    if (!v) return std::nullopt;
    if (!v->is_string()) fail(where_ + ": property " + std::string(name) + " must be text");
    return v->get<std::string>();
  }

 private:
  std::string where_;
  std::vector<const Json*> list_;
};

// Tiled pixels (y down) to world metres (y up), with the start point at the origin.
struct Frame {
  double metre = 32;  // pixels per metre: the tile width
  double sx = 0, sy = 0;
  Vec2 point(double px, double py) const {
    return {static_cast<float>((px - sx) / metre), static_cast<float>((sy - py) / metre)};
  }
};

// Far beyond any real track: such a map is a typo, and its ground would never finish drawing.
constexpr float kMaxExtent = 50000.f;

// Drawing orders far past the scene's own (ground -30..-10, bike 20..40) mean nothing, and a prop
// draws its parts at order + 1.
constexpr int kMaxOrder = 10000;

// Written so that NaN fails too.
bool inExtent(double v) { return std::fabs(v) <= kMaxExtent; }

Vec2 within(Vec2 p, const std::string& where) {
  if (!inExtent(p.x) || !inExtent(p.y)) fail(where + ": lies more than 50 km from the start place");
  return p;
}

// An object's box: points are a box of no size; rectangles and ellipses turn about their top-left
// corner in Tiled (clockwise on screen), so the centre turns with them.
TrackBox boxOf(const Json& o, const Frame& f, const std::string& where) {
  const double x = number(o, "x", where), y = number(o, "y", where);
  const double w = number(o, "width", where, 0.0), h = number(o, "height", where, 0.0);
  const double rot = number(o, "rotation", where, 0.0);
  // The editor keeps angles within a turn; a huge one would lose every digit in the sine and cosine.
  if (std::fabs(rot) > 360) fail(where + ": rotation must be -360..360 degrees, is " + shown(o.at("rotation")));
  if (w < 0 || h < 0) fail(where + ": negative width or height");
  const double r = rot * 3.14159265358979 / 180.0;
  const double cx = x + (w * 0.5) * std::cos(r) - (h * 0.5) * std::sin(r);
  const double cy = y + (w * 0.5) * std::sin(r) + (h * 0.5) * std::cos(r);
  if (!inExtent(w / f.metre) || !inExtent(h / f.metre)) fail(where + ": is more than 50 km across");
  TrackBox b;
  b.centre = within(f.point(cx, cy), where);
  b.size = {static_cast<float>(w / f.metre), static_cast<float>(h / f.metre)};
  b.angle = static_cast<float>(-rot);
  return b;
}

TrackBox sizedBox(const Json& o, const Frame& f, const std::string& where) {
  TrackBox b = boxOf(o, f, where);
  if (b.size.x <= 0 || b.size.y <= 0) fail(where + ": needs a rectangle with a width and a height");
  return b;
}

// A ground polyline, returned left to right.
std::vector<Vec2> groundOf(const Json& o, const Frame& f, const std::string& where) {
  auto it = o.find("polyline");
  if (it == o.end()) fail(where + ": ground must be a polyline");
  if (!it->is_array() || it->size() < 2) fail(where + ": a ground polyline needs at least 2 points");
  if (number(o, "rotation", where, 0.0) != 0) fail(where + ": a ground polyline cannot be rotated");
  const double ox = number(o, "x", where), oy = number(o, "y", where);
  std::vector<Vec2> pts;
  for (const Json& p : *it) {
    if (!p.is_object()) fail(where + ": a polyline point is not an object");
    pts.push_back(within(f.point(ox + number(p, "x", where), oy + number(p, "y", where)), where));
  }
  const bool drawnBackwards = pts.front().x > pts.back().x;
  if (drawnBackwards) std::reverse(pts.begin(), pts.end());
  for (std::size_t i = 1; i < pts.size(); ++i)
    if (!(pts[i].x > pts[i - 1].x)) {
      // Name the point as the editor numbers it, from the polyline's first point.
      const std::size_t drawn = drawnBackwards ? pts.size() - i : i;
      fail(where + ": ground point " + std::to_string(drawn) +
           " turns back or stands straight above its neighbour; ground must keep going one way along x");
    }
  return pts;
}

std::string classOf(const Json& o) {
  // Tiled 1.9+ writes "class", older versions "type".
  for (const char* key : {"class", "type"})
    if (auto it = o.find(key); it != o.end() && it->is_string() && !it->get<std::string>().empty())
      return it->get<std::string>();
  return {};
}

std::vector<std::string> splitList(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ',')) {
    item.erase(0, item.find_first_not_of(' '));
    item.erase(item.find_last_not_of(' ') + 1);
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

// Checks picture names against the art, when there is art to check against.
void needPicture(const PictureSource* pictures, const std::string& name, const std::string& where) {
  if (pictures && !pictures->find(name).valid()) fail(where + ": no picture named \"" + name + "\"");
}

TrackProp propOf(const Json& o, const Frame& f, const std::string& where, const PictureSource* pictures) {
  const std::string kind = classOf(o);
  const Properties props(o, where);
  TrackProp p;
  p.box = boxOf(o, f, where);
  if (kind == "porttipivot") {
    p.kind = TrackPropKind::GateArm;
    p.picture = props.text("picture").value_or("track_gate_arm");
  } else if (kind == "pyorita") {
    p.kind = TrackPropKind::Spinner;
    p.picture = props.text("picture").value_or("track_windmill");
    p.vauhti = props.real("vauhti").value_or(0.1f);
    p.suunta = props.integer("suunta").value_or(0);
  } else if (kind == "flaganim") {
    p.kind = TrackPropKind::Flag;
    p.kuvat = splitList(props.text("kuvat").value_or("track_flag_0,track_flag_1,track_flag_2"));
    if (p.kuvat.size() < 3) fail(where + ": a flag needs 3 pictures in kuvat");
    p.vaihtonumero = props.integer("vaihtonumero").value_or(200);
    if (p.vaihtonumero < 0) fail(where + ": vaihtonumero cannot be negative");
  } else if (kind == "sign") {
    p.kind = TrackPropKind::Sign;
    auto picture = props.text("picture");
    if (!picture || picture->empty()) fail(where + ": a sign needs a picture");
    p.picture = *picture;
  } else {
    fail(where + ": unknown prop class \"" + kind + "\" (porttipivot, pyorita, flaganim or sign)");
  }
  p.order = props.integer("order", -kMaxOrder, kMaxOrder).value_or(5);
  if (p.kind == TrackPropKind::Flag)
    for (const std::string& k : p.kuvat) needPicture(pictures, k, where);
  else
    needPicture(pictures, p.picture, where);
  if (p.box.size.x <= 0 || p.box.size.y <= 0) {
    // A point prop takes the usual size of its kind.
    const Vec2 defaults[] = {{4.f, 0.35f}, {3.f, 3.f}, {1.4f, 1.0f}, {2.f, 2.5f}};
    p.box.size = defaults[static_cast<int>(p.kind)];
  }
  return p;
}

// The tile size in pixels: one tile is one metre.
int tileSize(const Json& map, const std::string& source) {
  std::optional<int> size[2];
  const char* keys[2] = {"tilewidth", "tileheight"};
  for (int i = 0; i < 2; ++i) {
    auto it = map.find(keys[i]);
    if (it == map.end()) continue;
    size[i] = wholeNumber(*it);
    if (!size[i]) fail(source + ": " + keys[i] + " must be a whole number of pixels, is " + shown(*it));
  }
  if (!size[0] || !size[1] || *size[0] <= 0 || *size[0] != *size[1])
    fail(source + ": tiles must be square with a positive size (one tile = 1 m)");
  return *size[0];
}

// Every object layer with its objects, in file order; group layers only organise the editor's view,
// so the object layers inside them count like any other. Walked with a stack of its own, since a
// file may nest groups deeper than the call stack goes.
std::vector<std::pair<std::string, const Json*>> objectLayers(const Json& layers, const std::string& source) {
  std::vector<std::pair<std::string, const Json*>> out;
  std::vector<std::pair<const Json*, std::size_t>> open{{&layers, 0}};
  while (!open.empty()) {
    auto& [list, next] = open.back();
    if (next == list->size()) {
      open.pop_back();
      continue;
    }
    const Json& layer = (*list)[next++];
    if (!layer.is_object()) fail(source + ": a layer is not an object");
    const std::string type = layer.value("type", std::string());
    const std::string name = layer.value("name", std::string());
    if (type == "group") {
      auto inner = layer.find("layers");
      if (inner == layer.end() || !inner->is_array()) fail(source + ": group layer \"" + name + "\" has no layers list");
      open.emplace_back(&*inner, 0);
      continue;
    }
    if (type != "objectgroup") continue;  // tile and image layers are the editor's own business
    static const char* known[] = {"ground", "start", "coins", "finish", "gates", "props", "fuel"};
    if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return name == k; }))
      fail(source + ": unknown object layer \"" + name + "\" (ground, start, coins, finish, gates, props, fuel)");
    auto objects = layer.find("objects");
    if (objects == layer.end() || !objects->is_array()) fail(source + ": layer \"" + name + "\" has no objects list");
    for (const Json& o : *objects) {
      if (!o.is_object()) fail(source + ": an entry of layer \"" + name + "\" is not an object");
      out.emplace_back(name, &o);
    }
  }
  return out;
}

TrackDef readMap(const Json& map, const std::string& source, const PictureSource* pictures) {
  if (!map.is_object()) fail(source + ": not a Tiled map (the top level is not an object)");
  if (map.value("orientation", std::string()) != "orthogonal")
    fail(source + ": the map must be orthogonal (orientation \"orthogonal\")");
  const int tw = tileSize(map, source);
  auto layers = map.find("layers");
  if (layers == map.end() || !layers->is_array()) fail(source + ": no \"layers\" list");

  TrackDef def;
  def.source = source;
  const Properties mp(map, source + ": map");
  const std::optional<int> maatype = mp.integer("maatype");
  if (!maatype) fail(source + ": the map has no property maatype");
  if (*maatype < 0 || *maatype > 3) fail(source + ": map property maatype must be 0..3, is " + std::to_string(*maatype));
  def.maatype = *maatype;
  def.target = mp.integer("target").value_or(0);

  // Object layers by name; the start point is needed first, since it fixes the world origin.
  const auto groups = objectLayers(*layers, source);
  auto objectsOf = [&](const char* layer) {
    std::vector<const Json*> out;
    for (const auto& [name, o] : groups)
      if (name == layer) out.push_back(o);
    return out;
  };
  auto where = [&](const Json& o, const char* layer) { return source + ": " + describeObject(o, layer); };

  Frame frame;
  frame.metre = tw;
  const auto starts = objectsOf("start");
  if (starts.empty()) fail(source + ": no start place (one point in layer \"start\")");
  if (starts.size() > 1) fail(where(*starts[1], "start") + ": a second start place");
  frame.sx = number(*starts[0], "x", where(*starts[0], "start"));
  frame.sy = number(*starts[0], "y", where(*starts[0], "start"));
  def.start = {0, 0};

  for (const Json* o : objectsOf("ground")) def.grounds.push_back(groundOf(*o, frame, where(*o, "ground")));
  if (def.grounds.empty()) fail(source + ": no ground (polylines in layer \"ground\")");

  for (const Json* o : objectsOf("coins")) {
    const std::string w = where(*o, "coins");
    TrackCoin c;
    c.at = boxOf(*o, frame, w).centre;
    c.myarvo = Properties(*o, w).integer("myarvo").value_or(100);
    def.coins.push_back(c);
  }
  const auto finishes = objectsOf("finish");
  if (finishes.size() > 1) fail(where(*finishes[1], "finish") + ": a second finish");
  if (!finishes.empty()) def.finish = sizedBox(*finishes[0], frame, where(*finishes[0], "finish"));
  for (const Json* o : objectsOf("gates")) {
    const std::string w = where(*o, "gates");
    def.gates.push_back({sizedBox(*o, frame, w), Properties(*o, w).flag("trigger").value_or(false)});
  }
  for (const Json* o : objectsOf("props")) def.props.push_back(propOf(*o, frame, where(*o, "props"), pictures));
  for (const Json* o : objectsOf("fuel")) {
    const std::string w = where(*o, "fuel");
    def.canisters.push_back({boxOf(*o, frame, w).centre, Properties(*o, w).real("fuel").value_or(30.f)});
  }
  return def;
}

// ---- building -------------------------------------------------------------------------------------

constexpr int kOrderNear = -30;

GameObject& placed(Scene& scene, const std::string& name, GameObject& parent, Vec2 at, float angle = 0) {
  GameObject& o = scene.createObject(name, &parent);
  o.setLocalPosition({at.x, at.y, 0});
  if (angle != 0) o.setLocalEulerAngles({0, 0, angle});
  return o;
}

// A short stable hash, so ground pictures of an edited map never reuse the old map's pictures.
std::string surfaceKey(const std::vector<Vec2>& pts) {
  std::uint32_t h = 2166136261u;
  for (const Vec2& p : pts)
    for (float v : {p.x, p.y}) {
      std::uint32_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      h = (h ^ bits) * 16777619u;
    }
  char buf[12];
  std::snprintf(buf, sizeof buf, "%08x", h);
  return buf;
}

void buildGround(Scene& scene, GameObject& root, const TrackDef& def, const std::string& key) {
  for (std::size_t i = 0; i < def.grounds.size(); ++i) {
    const auto& surface = def.grounds[i];
    // buildTerrain reverses the surface for the edge chain: a ground hit from above runs right to left.
    GameObject& g = buildTerrain(scene, key + "_g" + std::to_string(i) + "_" + surfaceKey(surface), surface);
    g.setParent(&root, false);
    g.setName(Name("ground" + std::to_string(i)));
  }
}

void buildCoin(Scene& scene, GameObject& root, const TrackCoin& c) {
  dressCoin(scene, placed(scene, "coin", root, c.at), c.myarvo, 5);
}

void buildCanister(Scene& scene, GameObject& root, const TrackCanister& c) {
  dressCanister(scene, placed(scene, "Canister", root, c.at), c.fuel, 5);
}

void buildFinish(Scene& scene, GameObject& root, const TrackBox& b) {
  GameObject& o = placed(scene, "maali", root, b.centre, b.angle);
  o.setTag(ridenames::finishTag);
  o.addComponent<BoxCollider2D>(b.size).setTrigger(true);
  // The banner stands on the ground at the foot of the trigger.
  GameObject& flag = placed(scene, "banner", o, {0, -b.size.y * 0.5f + 2.1f});
  sprite(flag, "flag_finish", {3.4f, 4.2f}, kOrderNear + 5);
}

void buildGate(Scene& scene, GameObject& root, const TrackGate& g) {
  GameObject& o = placed(scene, g.trigger ? "gatebar" : "gateplank", root, g.box.centre, g.box.angle);
  o.setTag(ridenames::gateTag);
  sprite(o, g.trigger ? "track_gate_bar" : "track_gate_plank", {g.box.size.x * 1.3f, g.box.size.y * 1.04f}, 6);
  o.addComponent<BoxCollider2D>(g.box.size).setTrigger(g.trigger);
  o.addComponent<porttiosa2>();
}

void buildProp(Scene& scene, GameObject& root, const TrackProp& p) {
  switch (p.kind) {
    case TrackPropKind::GateArm: {
      // The post stands at the box's left end; the arm turns about the post's top.
      const Vec2 pivot{p.box.centre.x - p.box.size.x * 0.5f, p.box.centre.y};
      GameObject& post = placed(scene, "gatepost", root, {pivot.x, pivot.y - 0.9f});
      sprite(post, "track_gate_post", {0.5f, 2.0f}, p.order);
      GameObject& arm = placed(scene, "porttipivot", root, pivot);
      arm.addComponent<porttipivot>();
      GameObject& bar = placed(scene, "arm", arm, {p.box.size.x * 0.5f, 0});
      sprite(bar, p.picture, p.box.size, p.order + 1);
      break;
    }
    case TrackPropKind::Spinner: {
      GameObject& o = placed(scene, "pyorita", root, p.box.centre, p.box.angle);
      sprite(o, p.picture, p.box.size, p.order);
      auto& s = o.addComponent<pyorita>();
      s.vauhti = p.vauhti;
      s.suunta = p.suunta;
      break;
    }
    case TrackPropKind::Flag: {
      // The pole carries the flag at its top; the flag's picture flips.
      GameObject& pole = placed(scene, "flagpole", root, p.box.centre);
      sprite(pole, "track_flag_pole", {0.25f, 3.2f}, p.order);
      GameObject& o = placed(scene, "flaganim", pole, {p.box.size.x * 0.5f, 1.6f - p.box.size.y * 0.5f});
      sprite(o, p.kuvat.front(), p.box.size, p.order + 1);
      auto& f = o.addComponent<flaganim>();
      f.kuvat = p.kuvat;
      f.vaihtonumero = p.vaihtonumero;
      break;
    }
    case TrackPropKind::Sign: {
      GameObject& o = placed(scene, "sign", root, p.box.centre, p.box.angle);
      sprite(o, p.picture, p.box.size, p.order);
      break;
    }
  }
}

}  // namespace

float TrackDef::length() const {
  float lo = 0, hi = 0;
  bool any = false;
  for (const auto& g : grounds) {
    if (g.empty()) continue;
    lo = any ? std::min(lo, g.front().x) : g.front().x;
    hi = any ? std::max(hi, g.back().x) : g.back().x;
    any = true;
  }
  return hi - lo;
}

TrackLoad parseTrackMap(std::string_view json, const std::string& source, const PictureSource* pictures) {
  TrackLoad out;
  Json map;
  try {
    map = Json::parse(json);
  } catch (const Json::out_of_range& e) {
    out.error = source + ": a number beyond the range of a double (" + e.what() + ")";
    return out;
  } catch (const Json::exception& e) {
    out.error = source + ": not valid JSON (" + e.what() + ")";
    return out;
  }
  try {
    out.def = readMap(map, source, pictures);
  } catch (const MapError& e) {
    out.error = e.message;
  } catch (const Json::exception& e) {
    // A value of an unexpected kind that the checks above did not foresee: still a message, not a crash.
    out.error = source + ": " + e.what();
  }
  return out;
}

TrackLoad loadTrackMap(const std::string& path, const PictureSource* pictures) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    TrackLoad out;
    out.error = path + ": cannot be read";
    return out;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parseTrackMap(text.str(), path, pictures);
}

GameObject& buildTrack(Scene& scene, GameObject* parent, const TrackDef& def, const std::string& name,
                       const std::string& key) {
  GameObject& root = scene.createObject(name, parent);
  root.addComponent<maatieto>().maatype = def.maatype;
  placed(scene, "start", root, def.start);
  buildGround(scene, root, def, key);
  for (const TrackCoin& c : def.coins) buildCoin(scene, root, c);
  for (const TrackCanister& c : def.canisters) buildCanister(scene, root, c);
  for (const TrackGate& g : def.gates) buildGate(scene, root, g);
  for (const TrackProp& p : def.props) buildProp(scene, root, p);
  if (def.finish) buildFinish(scene, root, *def.finish);
  return root;
}

std::string trackFolder() { return (assetFolder() / "tracks").string(); }

namespace {

// The last read of one template's map, kept by the template: a scene built again on the same text (a
// run started again, the back-end's check after check) skips the parse. The file is still read every
// time, so a map edited on disk is seen at the next build.
struct ParsedMap {
  std::string text;
  const PictureSource* pictures = nullptr;
  TrackLoad load;
};

const TrackLoad& readTrackMap(ParsedMap& last, const std::string& path, const PictureSource* pictures) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    last = {};
    last.load.error = path + ": cannot be read";
    return last.load;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (last.load.def && last.pictures == pictures && last.text == text.view()) return last.load;
  last.text = std::move(text).str();
  last.pictures = pictures;
  last.load = parseTrackMap(last.text, path, pictures);
  return last.load;
}

}  // namespace

void registerTrackTemplate(Engine& engine, const std::string& templatePath, const std::string& file) {
  // Templates of one engine are built on its own thread only, so the kept read needs no lock.
  auto last = std::make_shared<ParsedMap>();
  engine.registerTemplate(templatePath, [templatePath, file, last](Scene& scene, GameObject* parent) -> GameObject& {
    const TrackLoad& load = readTrackMap(*last, file, scene.engine().services().get<PictureSource>());
    if (!load.def) {
      // A broken map is the content's fault: say which, and ride on an empty track rather than crash.
      log::error("track " + templatePath + ": " + load.error);
      GameObject& empty = scene.createObject(templatePath, parent);
      empty.addComponent<maatieto>();
      return empty;
    }
    return buildTrack(scene, parent, *load.def, templatePath, templatePath);
  });
}

std::vector<std::string> trackTemplateNames() {
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back("maa" + std::to_string(i));
  for (int s = 1; s <= 3; ++s) names.push_back("maa998" + std::to_string(s));
  return names;
}

void registerTrackTemplates(Engine& engine) {
  const std::string folder = trackFolder();
  for (const std::string& name : trackTemplateNames())
    registerTrackTemplate(engine, name, (std::filesystem::path(folder) / (name + ".json")).string());
}

void registerTrackTemplatesFrom(Engine& engine, const std::string& file) {
  for (const std::string& name : trackTemplateNames()) registerTrackTemplate(engine, name, file);
}

}  // namespace mopo

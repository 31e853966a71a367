/*
 * Turns the text of an art file into Picture values, checking the JSON as it goes and throwing
 * PictureError at the first problem. The text is parsed once per entry point: parsePalette
 * collects named colours, and parsePictures needs the finished palette, because colour names are
 * replaced by their values while layers are built. A Parser descends from pictures through layers
 * and shapes to paints and numbers. On the way it keeps a stack of scopes, from which fail()
 * builds the location in its message. A use of another picture is stored by name only, so pictures
 * may refer to ones that come later.
 */
#include "engine/render/vector/PictureParser.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "engine/render/vector/Shapes.h"
#include "engine/render/vector/SvgPath.h"

namespace mopo::vector {
namespace {

using Json = nlohmann::ordered_json;

// Rethrows the JSON library's parse error as PictureError, so callers have one exception type to
// catch. Json is the ordered variant, which keeps object keys in file order; pictures() relies on
// that for the order of its result.
Json parseJson(std::string_view text, const std::string& fileName) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    throw PictureError(fileName + ": not valid JSON: " + e.what());
  }
}

// Builds error messages that say where in the file the problem is.
class Parser {
 public:
  Parser(const std::string& file, const Palette& palette) : file_(file), palette_(palette) {}

  // A file that holds only a palette is valid and gives an empty list. The "palette" key is let
  // through here but its content is read by parsePalette alone.
  std::vector<Picture> pictures(const Json& root) {
    if (!root.is_object()) fail("the top level must be an object");
    allowKeys(root, {"palette", "pictures"});
    std::vector<Picture> result;
    if (!root.contains("pictures")) return result;
    // The contains() test above has to come first: root is const, and the library's const
    // operator[] must not be given a missing key. The same holds for the other lookups in this
    // class.
    const Json& all = root["pictures"];
    if (!all.is_object()) fail("'pictures' must be an object of named pictures");
    for (const auto& [name, value] : all.items())
      if (name != "comment") result.push_back(picture(name, value));
    return result;
  }

 private:
  // --- where we are ---
  struct Scope {
    // Must be a named local: a temporary would pop its entry again at the end of the statement.
    // The entry then covers everything parsed until the enclosing block ends.
    Scope(std::vector<std::string>& stack, std::string what) : stack_(stack) {
      stack_.push_back(std::move(what));
    }
    // Also runs while an exception unwinds, which is harmless to the message because fail() has
    // put it together before throwing.
    ~Scope() { stack_.pop_back(); }
    std::vector<std::string>& stack_;
  };

  // Joins the scopes from the outermost in, for example "a.json: picture 'tree' / layer 2 (group)
  // / layer 1 'leaf' (circle): 'r' must be greater than zero".
  [[noreturn]] void fail(const std::string& message) const {
    std::string where = file_;
    for (std::size_t i = 0; i < scopes_.size(); ++i) where += (i == 0 ? ": " : " / ") + scopes_[i];
    throw PictureError(where + ": " + message);
  }

  // Refuses unknown keys so that a misspelt one is reported and not silently ignored. It sees the
  // whole object, so the list must include keys that other methods read from it.
  void allowKeys(const Json& object, std::initializer_list<const char*> keys) const {
    for (const auto& item : object.items()) {
      const std::string& key = item.key();  // a named reference: clang 14 cannot capture structured bindings
      if (key == "comment") continue;  // JSON has no comments, so authors may leave one here
      bool known = std::any_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; });
      if (!known) fail("unknown key '" + key + "'");
    }
  }

  // --- values ---
  float number(const Json& v, const std::string& what) const {
    if (!v.is_number()) fail("'" + what + "' must be a number");
    return v.get<float>();
  }

  // The fallback stands in for an absent key only; a key that is present with the wrong type still
  // fails. Passing nullopt makes the key required.
  float number(const Json& object, const char* key, std::optional<float> fallback) const {
    if (!object.contains(key)) {
      if (!fallback) fail(std::string("missing '") + key + "'");
      return *fallback;
    }
    return number(object[key], key);
  }

  float positive(const Json& object, const char* key) const {
    float v = number(object, key, std::nullopt);
    // Tested after the conversion to float, so a value too small for a float, such as 1e-60, has
    // become 0 and is refused. The negated comparison would refuse NaN too.
    if (!(v > 0)) fail(std::string("'") + key + "' must be greater than zero");
    return v;
  }

  Vec2 point(const Json& v, const std::string& what) const {
    // The array and length tests must precede v[0] and v[1], which are not bounds-checked on a
    // const value.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
      fail("'" + what + "' must be a pair of numbers [x, y]");
    return {v[0].get<float>(), v[1].get<float>()};
  }

  Vec2 point(const Json& object, const char* key, std::optional<Vec2> fallback) const {
    if (!object.contains(key)) {
      if (!fallback) fail(std::string("missing '") + key + "'");
      return *fallback;
    }
    return point(object[key], key);
  }

  // Each entry is checked before the count, so a malformed point is reported ahead of a list that
  // is too short.
  std::vector<Vec2> points(const Json& object, std::size_t minimum) const {
    if (!object.contains("points")) fail("missing 'points'");
    const Json& list = object["points"];
    if (!list.is_array()) fail("'points' must be a list of [x, y] pairs");
    std::vector<Vec2> result;
    for (const Json& p : list) result.push_back(point(p, "points"));
    if (result.size() < minimum) fail("'points' needs at least " + std::to_string(minimum) + " points");
    return result;
  }

  std::string text(const Json& object, const char* key) const {
    if (!object.contains(key)) fail(std::string("missing '") + key + "'");
    if (!object[key].is_string()) fail(std::string("'") + key + "' must be a string");
    return object[key].get<std::string>();
  }

  // "#rrggbb", "#rrggbbaa", a palette name, or either followed by "@alpha" (0..1).
  Color color(const Json& v, const std::string& what) const {
    if (!v.is_string()) fail("'" + what + "' must be a colour string");
    std::string s = v.get<std::string>();
    float alpha = 1;
    if (auto at = s.find('@'); at != std::string::npos) {
      std::string a = s.substr(at + 1);
      char* end = nullptr;
      alpha = std::strtof(a.c_str(), &end);
      // strtof leaves end at the first character it could not use, so "0.5x" is refused. Empty
      // text needs its own test, since strtof would return 0 with end already on the terminator.
      if (a.empty() || *end != '\0' || alpha < 0 || alpha > 1)
        fail("bad alpha in colour '" + s + "' (want name@0..1)");
      s.resize(at);
    }
    // Text starting with '#' that is no valid hex colour still gets a palette lookup; the '#' then
    // only decides which error is given.
    std::optional<Color> c = s.starts_with('#') ? parseHexColor(s) : std::nullopt;
    if (!c) {
      auto it = palette_.find(s);
      if (it == palette_.end()) {
        if (s.starts_with('#')) fail("bad colour '" + s + "' (want #rrggbb or #rrggbbaa)");
        fail("unknown colour '" + s + "' (not in the palette)");
      }
      c = it->second;
    }
    // Multiplies, so an alpha the colour already has is kept: 0.5 with "@0.5" gives 0.25. c is a
    // copy, and the palette entry stays as it was.
    c->a *= alpha;
    return *c;
  }

  std::vector<GradientStop> stops(const Json& g) const {
    if (!g.contains("stops") || !g["stops"].is_array() || g["stops"].size() < 2)
      fail("a gradient needs 'stops' with at least two [offset, colour] entries");
    std::vector<GradientStop> result;
    for (const Json& s : g["stops"]) {
      if (!s.is_array() || s.size() != 2) fail("each gradient stop must be [offset, colour]");
      float offset = number(s[0], "stop offset");
      if (offset < 0 || offset > 1) fail("gradient stop offsets must be within 0..1");
      // Equal neighbours are accepted: offsets 0, 0.5, 0.5, 1 pass, while 0, 0.6, 0.5 fail.
      if (!result.empty() && offset < result.back().offset)
        fail("gradient stops must be in increasing order");
      result.push_back({offset, color(s[1], "stop colour")});
    }
    return result;
  }

  // A string is a flat colour, an object a gradient whose kind follows from its keys. With both
  // "linear" and "radial" present the linear branch is taken, and its allowKeys then refuses
  // "radial".
  Paint paint(const Json& v, const std::string& what) const {
    if (v.is_string()) return color(v, what);
    if (!v.is_object()) fail("'" + what + "' must be a colour or a gradient object");
    if (v.contains("linear")) {
      allowKeys(v, {"linear", "stops"});
      const Json& a = v["linear"];
      if (!a.is_array() || a.size() != 4 ||
          !std::all_of(a.begin(), a.end(), [](const Json& n) { return n.is_number(); }))
        fail("'linear' must be [x0, y0, x1, y1]");
      return LinearGradient{
          {a[0].get<float>(), a[1].get<float>()}, {a[2].get<float>(), a[3].get<float>()}, stops(v)};
    }
    if (v.contains("radial")) {
      allowKeys(v, {"radial", "focal", "stops"});
      const Json& a = v["radial"];
      if (!a.is_array() || a.size() != 3 ||
          !std::all_of(a.begin(), a.end(), [](const Json& n) { return n.is_number(); }))
        fail("'radial' must be [cx, cy, radius]");
      RadialGradient g{{a[0].get<float>(), a[1].get<float>()}, a[2].get<float>(), std::nullopt, stops(v)};
      if (!(g.radius > 0)) fail("a radial gradient needs a radius greater than zero");
      if (v.contains("focal")) g.focal = point(v["focal"], "focal");
      return g;
    }
    fail("'" + what + "' gradient needs 'linear' or 'radial'");
  }

  StrokePaint stroke(const Json& v) const {
    if (!v.is_object()) fail("'stroke' must be an object with 'color' and 'width'");
    allowKeys(v, {"color", "width", "join", "cap", "miter_limit"});
    if (!v.contains("color")) fail("'stroke' is missing 'color'");
    // The style starts from its defaults, so "join" and "cap" change it only when given. Colour
    // and width are required.
    StrokePaint s{paint(v["color"], "stroke color"), {}};
    s.style.width = positive(v, "width");
    if (v.contains("join")) {
      std::string j = text(v, "join");
      if (j == "round")
        s.style.join = LineJoin::Round;
      else if (j == "miter")
        s.style.join = LineJoin::Miter;
      else if (j == "bevel")
        s.style.join = LineJoin::Bevel;
      else
        fail("'join' must be round, miter or bevel");
    }
    if (v.contains("cap")) {
      std::string c = text(v, "cap");
      if (c == "round")
        s.style.cap = LineCap::Round;
      else if (c == "butt")
        s.style.cap = LineCap::Butt;
      else if (c == "square")
        s.style.cap = LineCap::Square;
      else
        fail("'cap' must be round, butt or square");
    }
    s.style.miterLimit = number(v, "miter_limit", 4.f);
    return s;
  }

  // translate * (about pivot) rotate * scale.
  Transform2D transform(const Json& v) const {
    if (!v.is_object()) fail("'transform' must be an object");
    allowKeys(v, {"translate", "rotate", "scale", "pivot"});
    Vec2 t = point(v, "translate", Vec2());
    Vec2 pivot = point(v, "pivot", Vec2());
    float rotate = number(v, "rotate", 0.f);
    Vec2 scale(1, 1);
    if (v.contains("scale")) {
      if (v["scale"].is_number())
        scale = {v["scale"].get<float>(), v["scale"].get<float>()};
      else
        scale = point(v["scale"], "scale");
    }
    // Read from right to left: the pivot is moved to the origin, the layer scaled, then rotated,
    // then moved back together with the translation. With pivot (10, 0), scale 2, no rotation and
    // translate (5, 0), the point (12, 0) goes to (2, 0), (4, 0) and finally (19, 0).
    return Transform2D::translate(t.x + pivot.x, t.y + pivot.y) * Transform2D::rotateDegrees(rotate) *
           Transform2D::scale(scale.x, scale.y) * Transform2D::translate(-pivot.x, -pivot.y);
  }

  // --- layers ---
  Path outline(const std::string& type, const Json& v) const {
    // Every branch lists all keys its layer may have, including those read in layer() and shape().
    // A new key common to all shapes must therefore be added to each list here.
    if (type == "circle") {
      allowKeys(v, {"type", "name", "transform", "opacity", "fill", "stroke", "fill_rule", "center", "r"});
      return circle(point(v, "center", Vec2()), positive(v, "r"));
    }
    if (type == "ellipse") {
      allowKeys(
          v, {"type", "name", "transform", "opacity", "fill", "stroke", "fill_rule", "center", "rx", "ry"});
      return ellipse(point(v, "center", Vec2()), positive(v, "rx"), positive(v, "ry"));
    }
    if (type == "polygon") {
      allowKeys(v, {"type", "name", "transform", "opacity", "fill", "stroke", "fill_rule", "points"});
      return polygon(points(v, 3));
    }
    if (type == "polyline") {
      allowKeys(v,
                {"type", "name", "transform", "opacity", "fill", "stroke", "fill_rule", "points", "closed"});
      bool closed = false;
      if (v.contains("closed")) {
        if (!v["closed"].is_boolean()) fail("'closed' must be true or false");
        closed = v["closed"].get<bool>();
      }
      return polyline(points(v, 1), closed);
    }
    if (type == "roundbox") {
      allowKeys(v, {"type", "name", "transform", "opacity", "fill", "stroke", "fill_rule", "center", "size",
                    "radius"});
      Vec2 center = point(v, "center", Vec2());
      Vec2 size = point(v, "size", std::nullopt);
      if (!(size.x > 0 && size.y > 0)) fail("'size' must be positive");
      // roundBox takes the corner with the smallest coordinates, not the centre: centre (0, 0) and
      // size (4, 2) give (-2, -1).
      return roundBox(center - size * 0.5f, size, radii(v));
    }
    if (type == "path") {
      allowKeys(v, {"type", "name", "transform", "opacity", "fill", "stroke", "fill_rule", "d"});
      std::string error;
      std::optional<Path> p = parseSvgPath(text(v, "d"), error);
      if (!p) fail("bad 'd': " + error);
      return *p;
    }
    fail("unknown type '" + type +
         "' (want circle, ellipse, polygon, polyline, roundbox, path, group or use)");
  }

  // One number rounds all corners alike, four set them one by one, and a missing "radius" leaves
  // CornerRadii at its defaults.
  CornerRadii radii(const Json& v) const {
    if (!v.contains("radius")) return {};
    const Json& r = v["radius"];
    if (r.is_number()) return CornerRadii::all(r.get<float>());
    if (!r.is_array() || r.size() != 4 ||
        !std::all_of(r.begin(), r.end(), [](const Json& n) { return n.is_number(); }))
      fail("'radius' must be a number or [topLeft, topRight, bottomRight, bottomLeft]");
    return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
  }

  // Calls layer(), which comes back here for groups, so nesting follows the file. Positions in
  // messages count from 1 and restart in each group.
  std::vector<Layer> layers(const Json& v) {
    if (!v.contains("layers")) fail("missing 'layers'");
    const Json& list = v["layers"];
    if (!list.is_array()) fail("'layers' must be a list");
    std::vector<Layer> result;
    int position = 0;
    for (const Json& item : list) result.push_back(layer(item, ++position));
    return result;
  }

  Layer layer(const Json& v, int position) {
    std::string label = "layer " + std::to_string(position);
    if (!v.is_object()) {
      // Name and type cannot be read from something that is no object, so the plain position has
      // to do as the location.
      Scope scope(scopes_, label);
      fail("a layer must be an object");
    }
    // A layer with "use" may leave out "type": {"use": "tree"} is read as type "use".
    std::string type = v.contains("type") && v["type"].is_string() ? v["type"].get<std::string>()
                       : v.contains("use")                         ? "use"
                                                                   : "";
    if (v.contains("name") && v["name"].is_string()) label += " '" + v["name"].get<std::string>() + "'";
    if (!type.empty()) label += " (" + type + ")";
    // Opened only once the label is complete, because the scope stores a copy. The errors for a
    // missing type or a bad name wait until after it, so that they name the layer.
    Scope scope(scopes_, label);
    if (type.empty()) fail("missing 'type'");
    if (v.contains("name") && !v["name"].is_string()) fail("'name' must be a string");

    // Hides the method of the same name from here on; nested layers are reached through layers().
    Layer layer;
    layer.label = label;
    if (v.contains("transform")) layer.transform = transform(v["transform"]);
    layer.opacity = number(v, "opacity", 1.f);
    if (layer.opacity < 0 || layer.opacity > 1) fail("'opacity' must be within 0..1");

    if (type == "group") {
      allowKeys(v, {"type", "name", "transform", "opacity", "layers"});
      layer.content = GroupLayer{layers(v)};
    } else if (type == "use") {
      allowKeys(v, {"type", "name", "transform", "opacity", "use"});
      layer.content = UseLayer{text(v, "use")};
    } else {
      layer.content = shape(type, v);
    }
    return layer;
  }

  ShapeLayer shape(const std::string& type, const Json& v) const {
    ShapeLayer s;
    s.path = outline(type, v);
    if (v.contains("fill")) s.fill = paint(v["fill"], "fill");
    if (v.contains("stroke")) s.stroke = stroke(v["stroke"]);
    // A shape needs at least one paint; without it the layer would vanish with no hint to the
    // author.
    if (!s.fill && !s.stroke) fail("has neither 'fill' nor 'stroke', so it would draw nothing");
    if (v.contains("fill_rule")) {
      std::string rule = text(v, "fill_rule");
      if (rule == "nonzero")
        s.rule = FillRule::NonZero;
      else if (rule == "evenodd")
        s.rule = FillRule::EvenOdd;
      else
        fail("'fill_rule' must be nonzero or evenodd");
    }
    return s;
  }

  // The scope is opened before any check, so even an empty name is reported with its place.
  Picture picture(const std::string& name, const Json& v) {
    Scope scope(scopes_, "picture '" + name + "'");
    if (name.empty()) fail("a picture needs a name");
    if (!v.is_object()) fail("a picture must be an object with 'size' and 'layers'");
    allowKeys(v, {"size", "layers"});
    Picture p;
    p.name = name;
    p.file = file_;
    p.size = point(v, "size", std::nullopt);
    if (!(p.size.x > 0 && p.size.y > 0)) fail("'size' must be positive");
    p.layers = layers(v);
    return p;
  }

  std::string file_;
  // Held by reference, so the palette must outlive the parser.
  const Palette& palette_;
  std::vector<std::string> scopes_;
};

}  // namespace

// Reads nothing but the palette section. A top level that is no object yields an empty palette
// here and is left for Parser::pictures() to report.
Palette parsePalette(std::string_view json, const std::string& fileName) {
  Json root = parseJson(json, fileName);
  Palette palette;
  if (!root.is_object() || !root.contains("palette")) return palette;
  const Json& section = root["palette"];
  if (!section.is_object())
    throw PictureError(fileName + ": 'palette' must be an object of name: \"#rrggbb\"");
  for (const auto& [name, value] : section.items()) {
    if (name == "comment") continue;
    // Entries go straight to parseHexColor, so one palette colour cannot be defined by the name of
    // another.
    std::optional<Color> c = value.is_string() ? parseHexColor(value.get<std::string>()) : std::nullopt;
    if (!c)
      throw PictureError(fileName + ": palette colour '" + name + "' must be \"#rrggbb\" or \"#rrggbbaa\"");
    palette[name] = *c;
  }
  return palette;
}

std::vector<Picture> parsePictures(std::string_view json, const std::string& fileName,
                                   const Palette& palette) {
  Json root = parseJson(json, fileName);
  return Parser(fileName, palette).pictures(root);
}

}  // namespace mopo::vector

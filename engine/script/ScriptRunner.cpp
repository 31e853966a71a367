/*
 * Runs a line-based command script against the engine and answers with one JSON object per output
 * line. Each input line is checked as UTF-8, split into words and looked up by its first word in
 * the command table; the handler gets the remaining words. Handlers look up objects in the current
 * scene, read or change their fields, or advance frames. Mistakes in a line are printed as error
 * records and the script goes on, while a quit command or a quit request from the engine ends it.
 * The current line number is shared state that error records pick up.
 */
#include "engine/script/ScriptRunner.h"

#include <cctype>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <istream>
#include <ostream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace mopo {
namespace {

// The whole word must be used up, so "12abc" and an empty word fail. from_chars also accepts "inf"
// and "nan", which the finite test turns away; the range checks in the commands rely on that.
std::optional<double> parseNumber(const std::string& s) {
  double v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A number a float field can hold: beyond that it would arrive as infinity.
std::optional<float> parseFloat(const std::string& s) {
  // Goes through double so that the range can be tested before narrowing: 1e39 is a valid double
  // but is refused here.
  std::optional<double> d = parseNumber(s);
  if (!d || std::fabs(*d) > FLT_MAX) return std::nullopt;
  return static_cast<float>(*d);
}

// Whole numbers only: "2.5" stops at the dot and fails, as does a value that does not fit an int.
std::optional<int> parseInt(const std::string& s) {
  int v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

nlohmann::json valueJson(const Value& v) {
  return std::visit(
      [](const auto& x) -> nlohmann::json {
        using T = std::decay_t<decltype(x)>;
        // An empty value prints as null, and vectors and colours as plain arrays of their
        // components; the other kinds convert directly.
        if constexpr (std::is_same_v<T, std::monostate>) return nullptr;
        else if constexpr (std::is_same_v<T, Vec2>) return {x.x, x.y};
        else if constexpr (std::is_same_v<T, Vec3>) return {x.x, x.y, x.z};
        else if constexpr (std::is_same_v<T, Color>) return {x.r, x.g, x.b, x.a};
        else return x;
      },
      v);
}

// Parses a script word into a value of the kind the field holds now.
std::optional<Value> parseLike(const Value& current, const std::vector<std::string>& words) {
  // A kind with no branch below, such as a colour or an empty value, falls through to nullopt, as
  // does a vector with the wrong number of words.
  if (words.empty()) return std::nullopt;
  const std::string& w = words[0];
  if (std::holds_alternative<int>(current)) {
    if (auto i = parseInt(w)) return Value{*i};
  } else if (std::holds_alternative<float>(current)) {
    if (auto d = parseFloat(w)) return Value{*d};
  } else if (std::holds_alternative<bool>(current)) {
    if (w == "true" || w == "1") return Value{true};
    if (w == "false" || w == "0") return Value{false};
  } else if (std::holds_alternative<std::string>(current)) {
    std::string joined;
    // Words are rejoined with single spaces, so a run of spaces survives only inside quotes.
    for (std::size_t i = 0; i < words.size(); ++i) joined += (i ? " " : "") + words[i];
    return Value{joined};
  } else if (std::holds_alternative<Vec3>(current) && words.size() == 3) {
    auto x = parseFloat(words[0]), y = parseFloat(words[1]), z = parseFloat(words[2]);
    if (x && y && z) return Value{Vec3{*x, *y, *z}};
  } else if (std::holds_alternative<Vec2>(current) && words.size() == 2) {
    auto x = parseFloat(words[0]), y = parseFloat(words[1]);
    if (x && y) return Value{Vec2{*x, *y}};
  }
  return std::nullopt;
}

// Well-formed UTF-8: the printed JSON must be text, and a stray byte is a broken script line.
bool isUtf8(std::string_view s) {
  // The lead byte gives the number of continuation bytes, and each of those adds six bits: C3 A9
  // starts with 3 and ends as U+00E9.
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int more = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) more = 0, cp = c;
    else if ((c & 0xE0) == 0xC0) more = 1, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) more = 2, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) more = 3, cp = c & 0x07;
    else return false;
    // The lead byte itself counts as one of the bytes left, hence <=: E2 82 has two left but needs
    // three. This check also keeps the loop below inside the string.
    if (s.size() - i <= static_cast<std::size_t>(more)) return false;  // cut short at the end
    for (int k = 1; k <= more; ++k) {
      const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((n & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (n & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not UTF-8 either.
    static const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    // The table is indexed by the continuation count: C0 80 decodes to 0, below the 0x80 that a
    // two-byte form must reach.
    if (cp < least[more] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

GameObject* findIn(const std::vector<std::unique_ptr<GameObject>>& list, Name name) {
  for (const auto& o : list) {
    // Skipping a removed object skips its whole subtree too. Otherwise a parent is tested before
    // its children, and the first match wins when names repeat.
    if (o->removed()) continue;
    if (o->nameId() == name) return o.get();
    if (GameObject* hit = findIn(o->children(), name)) return hit;
  }
  return nullptr;
}

// Depth first, in scene order, with the path from the root so that same-named objects can be told apart.
void listObjects(ScriptRunner& r, const std::vector<std::unique_ptr<GameObject>>& list, const std::string& parent,
                 const std::string& prefix) {
  for (const auto& o : list) {
    if (o->removed()) continue;
    const std::string& name = o->nameId().str();
    const std::string path = parent.empty() ? name : parent + "/" + name;
    // The prefix is matched against the object's own name, not its path, and an empty prefix
    // matches everything. Children are visited even when their parent does not match.
    if (name.compare(0, prefix.size(), prefix) == 0)
      r.print({{"name", name}, {"path", path}, {"active", o->activeInHierarchy()}, {"position", toJson(o->position())}});
    listObjects(r, o->children(), path, prefix);
  }
}

}  // namespace

nlohmann::json toJson(const Vec3& v) { return {v.x, v.y, v.z}; }

// The built-ins are registered first, so a later addCommand with the same name replaces one of
// them.
ScriptRunner::ScriptRunner(Engine& engine, std::ostream& out) : engine_(engine), out_(out) { addBuiltins(); }

void ScriptRunner::addCommand(std::string name, Command command) { commands_[std::move(name)] = std::move(command); }

// Texts from the profile or a scene may hold bytes that are not UTF-8; they print as U+FFFD instead of
// throwing out of the run.
void ScriptRunner::print(const nlohmann::json& j) {
  // An indent of -1 keeps the object on one line, and the flush lets a program reading the output
  // see each answer as soon as it is written.
  out_ << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n' << std::flush;
}

void ScriptRunner::error(const std::string& message) {
  nlohmann::json e{{"error", message}};
  // The number is above 0 only while run is reading a script, so an error raised outside it
  // carries no line.
  if (line_ > 0) e["line"] = line_;
  print(e);
}

// Words split at spaces; "double quotes" keep a name with spaces ("Main Camera") as one word.
std::vector<std::string> ScriptRunner::split(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    std::string w;
    bool quoted = false;
    // Quotes toggle anywhere in a word and are dropped: a"b c"d becomes ab cd, and "" gives an
    // empty word. A quote left open runs to the end of the line.
    for (; i < line.size() && (quoted || !std::isspace(static_cast<unsigned char>(line[i]))); ++i) {
      if (line[i] == '"')
        quoted = !quoted;
      else
        w += line[i];
    }
    words.push_back(std::move(w));
  }
  return words;
}

void ScriptRunner::run(std::istream& in) {
  std::string line;
  line_ = 0;
  // Both stop conditions are tested before getline, so no further line is taken from the stream
  // once a quit is pending.
  while (!stop_ && !engine_.quitRequested() && std::getline(in, line)) {
    ++line_;
    if (!runLine(line)) break;
  }
  line_ = 0;
}

bool ScriptRunner::runLine(const std::string& line) {
  // Never echoed: the line's own words would carry the stray bytes into the output.
  if (!isUtf8(line)) {
    // Returning true after an error keeps the script going; false is returned only when a command
    // has set stop_.
    error("the line is not UTF-8 text");
    return true;
  }
  std::vector<std::string> words = split(line);
  // A quoted empty first word is no problem for words[0][0]: indexing a string at its size yields
  // a zero character, and the lookup then reports an unknown command.
  if (words.empty() || words[0][0] == '#') return true;
  auto it = commands_.find(words[0]);
  if (it == commands_.end()) {
    error("unknown command: " + words[0]);
    return true;
  }
  std::vector<std::string> args(words.begin() + 1, words.end());
  it->second(*this, args);
  return !stop_;
}

void ScriptRunner::advanceFrames(int count, float dt) {
  // The quit request is tested before each frame, so a long run ends early when a frame asks to
  // quit.
  for (int i = 0; i < count && !engine_.quitRequested(); ++i) engine_.frame(dt);
}

GameObject* ScriptRunner::findObject(const std::string& name) const {
  Scene* scene = const_cast<Engine&>(engine_).scene();
  if (!scene) return nullptr;
  // The scene's own lookup takes precedence; the walk over the whole tree runs only when it finds
  // nothing, and does not check whether an object is active.
  if (GameObject* active = scene->find(Name(name))) return active;
  return findIn(scene->roots(), Name(name));
}

void ScriptRunner::addBuiltins() {
  addCommand("quit", [](ScriptRunner& r, const auto&) { r.stop_ = true; });

  addCommand("load", [](ScriptRunner& r, const std::vector<std::string>& a) {
    if (a.size() != 1) return r.error("usage: load SCENE");
    bool ok = false;
    // A word that parses as an integer is taken as an index and is never tried as a name, so a
    // scene named with digits alone is reachable only by its index.
    if (auto index = parseInt(a[0]))
      ok = r.engine_.loadSceneNow(*index);
    else if (auto byName = r.engine_.sceneIndex(a[0]))
      ok = r.engine_.loadSceneNow(*byName);
    if (!ok) r.error("unknown scene: " + a[0]);
  });

  addCommand("frames", [](ScriptRunner& r, const std::vector<std::string>& a) {
    auto n = a.empty() ? std::nullopt : parseInt(a[0]);
    // A missing DT means 1/60, while one that is present but malformed leaves dt empty and brings
    // up the usage text.
    auto dt = a.size() > 1 ? parseNumber(a[1]) : std::optional<double>(1.0 / 60.0);
    if (!n || *n < 0 || !dt || *dt < 0) return r.error("usage: frames N [DT]");
    if (*n > kMaxFrames) return r.error("frames: at most " + std::to_string(kMaxFrames) + " at a time, not " + a[0]);
    r.advanceFrames(*n, static_cast<float>(*dt));
  });

  addCommand("seconds", [](ScriptRunner& r, const std::vector<std::string>& a) {
    auto s = a.size() == 1 ? parseNumber(a[0]) : std::nullopt;
    if (!s || *s < 0) return r.error("usage: seconds S");
    // Time is rounded to whole frames of 1/60 second: 0.5 gives 30 frames, 0.01 gives 1 and 0.008
    // gives none.
    const double frames = std::round(*s * 60.0);  // checked before it becomes an int, which would wrap
    if (frames > kMaxFrames)
      return r.error("seconds: at most " + std::to_string(kMaxFrames / 60) + " at a time, not " + a[0]);
    r.advanceFrames(static_cast<int>(frames), 1.f / 60.f);
  });

  addCommand("timescale", [](ScriptRunner& r, const std::vector<std::string>& a) {
    auto s = a.size() == 1 ? parseNumber(a[0]) : std::nullopt;
    if (!s || *s < 0) return r.error("usage: timescale S");
    if (*s > kMaxTimeScale) return r.error("timescale: at most " + std::to_string(int(kMaxTimeScale)) + ", not " + a[0]);
    r.engine_.time().timeScale = static_cast<float>(*s);
  });

  addCommand("object", [](ScriptRunner& r, const std::vector<std::string>& a) {
    if (a.size() != 1) return r.error("usage: object NAME");
    GameObject* o = r.findObject(a[0]);
    if (!o) return r.error("no object " + a[0]);
    r.print({{"object", a[0]},
             {"position", toJson(o->position())},
             {"localPosition", toJson(o->localPosition())},
             {"rotation", toJson(o->localEulerAngles())},
             {"active", o->activeSelf()},
             {"activeInHierarchy", o->activeInHierarchy()},
             {"tag", o->tag()},
             {"children", o->childCount()}});
  });

  addCommand("objects", [](ScriptRunner& r, const std::vector<std::string>& a) {
    if (a.size() > 1) return r.error("usage: objects [PREFIX]");
    Scene* scene = r.engine_.scene();
    if (!scene) return r.error("no scene loaded");
    listObjects(r, scene->roots(), "", a.empty() ? "" : a[0]);
  });

  // OBJECT.COMPONENT.FIELD; the object name may itself hold dots, so the last two parts are split off.
  auto resolve = [](ScriptRunner& r, const std::string& path, Component*& comp, const Field*& field) {
    // In "Door.v2.Light.range" last is the dot before range and mid the one before Light, which
    // leaves "Door.v2" as the object.
    auto last = path.rfind('.');
    auto mid = last == std::string::npos ? std::string::npos : path.rfind('.', last - 1);
    // The comma operator lets one statement print the error and return false. comp and field are
    // both set only when the result is true, so callers stop on false.
    if (mid == std::string::npos) return r.error("expected OBJECT.COMPONENT.FIELD: " + path), false;
    std::string objName = path.substr(0, mid);
    std::string compName = path.substr(mid + 1, last - mid - 1);
    std::string fieldName = path.substr(last + 1);
    GameObject* o = r.findObject(objName);
    if (!o) return r.error("no object " + objName), false;
    comp = o->getComponent(Name(compName));
    if (!comp) return r.error("no component " + compName + " on " + objName), false;
    field = comp->type().findField(Name(fieldName));
    if (!field) return r.error("no field " + fieldName + " on " + compName), false;
    return true;
  };

  addCommand("get", [resolve](ScriptRunner& r, const std::vector<std::string>& a) {
    if (a.size() != 1) return r.error("usage: get OBJECT.COMPONENT.FIELD");
    Component* c = nullptr;
    const Field* f = nullptr;
    if (!resolve(r, a[0], c, f)) return;
    r.print({{"get", a[0]}, {"value", valueJson(f->get(*c))}});
  });

  addCommand("set", [resolve](ScriptRunner& r, const std::vector<std::string>& a) {
    if (a.size() < 2) return r.error("usage: set OBJECT.COMPONENT.FIELD VALUE");
    Component* c = nullptr;
    const Field* f = nullptr;
    if (!resolve(r, a[0], c, f)) return;
    // The field's present value decides how the words are parsed, so the same text "1" becomes an
    // int, a float, a bool or a string.
    std::optional<Value> v = parseLike(f->get(*c), {a.begin() + 1, a.end()});
    if (!v || !f->set(*c, *v)) r.error("cannot set " + a[0] + " to " + a[1]);
  });

  addCommand("send", [](ScriptRunner& r, const std::vector<std::string>& a) {
    // Three words are refused because a type without a value means nothing; two words send the
    // operation with a default-constructed Arg.
    if (a.size() != 2 && a.size() < 4) return r.error("usage: send OBJECT OPERATION [int|float|text VALUE]");
    GameObject* o = r.findObject(a[0]);
    if (!o) return r.error("no object " + a[0]);
    Arg arg;
    if (a.size() >= 4) {
      // A value that does not parse as its named type, such as int 2.5, matches none of the
      // branches and ends in the bad argument error, so nothing is sent.
      if (a[2] == "int" && parseInt(a[3])) arg = *parseInt(a[3]);
      else if (a[2] == "float" && parseFloat(a[3])) arg = *parseFloat(a[3]);
      else if (a[2] == "text") {
        std::string t;
        for (std::size_t i = 3; i < a.size(); ++i) t += (i > 3 ? " " : "") + a[i];
        arg = t;
      } else return r.error("bad argument for send");
    }
    if (!o->send(Name(a[1]), arg)) r.error("no operation " + a[1] + " on " + a[0]);
  });
}

}  // namespace mopo

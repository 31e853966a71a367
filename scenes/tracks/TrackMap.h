#pragma once
// Tracks stored as Tiled JSON maps (assets/tracks/maaN.json), read into a TrackDef and built into an
// object tree: the ground, the start place, coins, the finish "maali", gate pieces, props and fuel
// canisters, with the scenery set `maatype` on the root's `maatieto`.
//
// The map, as drawn in the Tiled editor (one tile = 1 metre, y down in the editor, up in the game):
//   map property  maatype (int 0..3)      the scenery set; target (int, optional): the base medal
//                                         target T the track was balanced for
//   layer "ground"   polylines            the riding surface, drawn left to right or right to left
//                                         (x must keep one direction); built as edge chains tagged
//                                         "Ground" and drawn as filled terrain
//   layer "start"    one point            where "alkupaikka" stands; the bike appears 1 m behind it.
//                                         The whole map is placed so this point is the world origin.
//   layer "coins"    points               coins; property myarvo (int, default 100: pays 5, else 10)
//   layer "finish"   one rectangle        the finish trigger "maali" (absent on scenery tracks)
//   layer "gates"    rectangles           gate pieces "porttiosa2"; property trigger (bool, default
//                                         false): a trigger piece stops the bike dead
//   layer "props"    points / rectangles  class porttipivot (gate arm), pyorita (spinner: vauhti,
//                                         suunta, picture), flaganim (flag: kuvat, vaihtonumero) or
//                                         sign (picture); optional property order (-10000..10000);
//                                         every picture named must be in the art
//   layer "fuel"     points               fuel canisters; property fuel (float, default 30)
// Whole numbers must fit an int and real ones a float; a rotation stays within -360..360 degrees.
// Any other object layer is an error, so a misspelt layer never drops its objects silently. Group
// layers may hold these; tile and image layers are ignored.
//
// A malformed map is reported as one clear message naming the file and the object; building a
// template from it then logs the message and gives an empty track instead of crashing.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace mopo {

class Engine;
class GameObject;
class PictureSource;
class Scene;

struct TrackBox {
  Vec2 centre;     // world metres
  Vec2 size;       // world metres (zero for a point)
  float angle = 0; // degrees, counter-clockwise
};

struct TrackCoin {
  Vec2 at;
  int myarvo = 100;
};

struct TrackGate {
  TrackBox box;
  bool trigger = false;
};

enum class TrackPropKind { GateArm, Spinner, Flag, Sign };

struct TrackProp {
  TrackPropKind kind = TrackPropKind::Sign;
  TrackBox box;
  std::string picture;              // spinner, sign, the gate arm's bar
  std::vector<std::string> kuvat;   // flag pictures
  float vauhti = 0.1f;
  int suunta = 0;
  int vaihtonumero = 200;
  int order = 5;
};

struct TrackCanister {
  Vec2 at;
  float fuel = 30.f;
};

// One track as read from its map; nothing keeps it once the objects are built.
struct TrackDef {
  std::string source;                       // the file, for messages
  int maatype = 0;
  int target = 0;                           // 0 when the map gives none
  std::vector<std::vector<Vec2>> grounds;   // each left to right, world metres
  Vec2 start;                               // always the origin once read
  std::vector<TrackCoin> coins;
  std::optional<TrackBox> finish;
  std::vector<TrackGate> gates;
  std::vector<TrackProp> props;
  std::vector<TrackCanister> canisters;

  float length() const;  // from the first ground point to the last, metres
};

struct TrackLoad {
  std::optional<TrackDef> def;
  std::string error;  // "<file>: ..." when def is empty
};

// Reads a map's JSON text; `source` names the file in messages. With `pictures`, every picture a prop
// names must be in it (a typo is an error, not a blank prop in the ride).
TrackLoad parseTrackMap(std::string_view json, const std::string& source, const PictureSource* pictures = nullptr);
TrackLoad loadTrackMap(const std::string& path, const PictureSource* pictures = nullptr);

// Builds the track under `parent` (or at the root) as the object `name`. `key` must be unique per
// map: it names the generated ground pictures in the art library.
GameObject& buildTrack(Scene& scene, GameObject* parent, const TrackDef& def, const std::string& name,
                       const std::string& key);

// The folder of the track maps: tracks/ in the asset folder.
std::string trackFolder();

// Registers the template `templatePath` built from the map file `file` (read at each build, so an
// edited map shows on the next scene load). For the game's own tracks and for maps ridden from disk.
void registerTrackTemplate(Engine& engine, const std::string& templatePath, const std::string& file);

// The ordinary track templates "maa0".."maa29" and the scenery tracks "maa9981".."maa9983".
void registerTrackTemplates(Engine& engine);
std::vector<std::string> trackTemplateNames();
// Every one of those templates built from one map file (a map ridden straight from disk).
void registerTrackTemplatesFrom(Engine& engine, const std::string& file);

}  // namespace mopo

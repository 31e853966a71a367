#pragma once
// The bike templates "mopo0" .. "mopo13": one builder dresses every BikeDef (BikeDefs.h).
//
// The tree of a bike, children of the body in this order (only child 0 is reached by index):
//   0 "Bubble"          chat bubble (inactive), its child 0 a world-space text
//   1 "Body" frame      2 "Paint" the bike's colour panels      3 "Trim" seat, bars and lights
//   "putkiparent"       five exhausts, only child 0 active
//   "etuiskariparent"   child 0 the mudguard, 1..5 the brake-stage forks (child 1 active)
//   "WheelF"            front wheel body: 0-4 rims, 5-9 tyres, 10-14 brake discs
//   "WhellB"            rear wheel body: 0-4 rims, 5-9 tyres
//   "Driver"            rider body hinged at the hip, child "Head" hinged at the neck
//   "DieCollider"       crash sensor around the rider's back and head
//   "EngineSound", "Impact" (dust), "Landing" (front wheel thump and dust), "DirtSpray", "DirtProbe"
//   "turboaani"         bike 12 only
// The wheel joints sit on the body itself, rear first.
#include "scenes/ride/BikeDefs.h"

namespace mopo {

class Engine;
class GameObject;
class Scene;

GameObject& buildBike(Scene& scene, const BikeDef& def, GameObject* parent = nullptr);
void registerBikeTemplates(Engine& engine);

}  // namespace mopo

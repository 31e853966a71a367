#pragma once
// The chase car of track 999, registered as the template "police". The riding set-up creates it behind
// the start and names it "police"; the `police` component on the root does the chasing.
//
// "police"           the car's body, tagged "police" (both catch rules look for the tag): two hull
//                    colliders, the wheel joints (rear first, motors on), the `police` component
//   "Body"           the car picture
//   "LampRed"        the light bar's lamps, flashing in turn
//   "LampBlue"
//   "WheelB"         the rear wheel body and picture
//   "WheelF"         the front wheel (`eturengas`) with its contact watcher and landing dust
//   "Siren"          the siren source (`myaudio`), looping, silent until the car is close
#include "engine/core/Math.h"

namespace mopo {

class Engine;
class GameObject;
class Scene;

// Tuning of the car. The numbers are the ones the chase was balanced with against the bikes.
struct PoliceCarDef {
  float kaasu = 0.2f;  // throttle at creation: the car rolls off gently when the chase begins
  float bodyMass = 9.f;
  float wheelMass = 1.2f;
  float wheelRadius = 0.42f;
  float gravityScale = 1.8f;  // as heavy-falling as the bikes, so jumps land alike
  float motorTorque = 60.f;   // per wheel; both wheels drive
  float tyreGrip = 1.2f;
  float wheelDrag = 2.f;
  Vec2 rearAxle{-1.35f, -1.f};
  Vec2 frontAxle{1.35f, -1.f};
};

const PoliceCarDef& policeCarDef();

GameObject& buildPoliceCar(Scene& scene, GameObject* parent = nullptr);

void registerPoliceTemplate(Engine& engine);

}  // namespace mopo

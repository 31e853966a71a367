#pragma once
// The fourteen bikes as data: one BikeDef per bike, read once by the bike builder (BikeTemplates).
// Geometry is given in the bike's art frame: metres, +x forward, +y up, the axle line at y = -1 and the
// pictures centred on the origin. The vehicle controller pins the body's centre of mass at (0, -1) of
// the body frame every frame; `centreOfMass` says where in the art frame that point lands. Sitting near the rear axle and above the axle line, it lets the front come up without
// a huge torque and keeps braking from tipping the bike over its front wheel.
#include <array>
#include <string_view>

#include "engine/core/Math.h"
#include "game/ride/DriveStep.h"

namespace mopo {

// The look of the body: each style is a set of pictures in assets/art/bikes.json drawn in body units.
enum class BodyStyle { Scooter, Dirt, Big };

struct BikeDef {
  int number = 0;
  std::string_view name;
  BodyStyle style = BodyStyle::Scooter;
  Color paint{1, 1, 1, 1};   // tint of the body's paint panels
  Color helmet{1, 1, 1, 1};  // tint of the rider's helmet shell
  Color jacket{1, 1, 1, 1};  // tint of the rider's jacket

  // Geometry.
  Vec2 rearAxle{-1.2f, -1.0f};
  Vec2 frontAxle{1.25f, -1.0f};
  float rearRadius = 0.45f;
  float frontRadius = 0.45f;
  Vec2 seat{-0.45f, -0.25f};  // the rider's hip hinge
  Vec2 centreOfMass{-0.45f, -0.45f};  // in the art frame

  // Masses (kg) and the body's rotational inertia (kg m^2). The drive step damps the body's spin hard
  // (angular drag 155), so the lifting torque has to be large next to the bike's weight; the inertia
  // sets how fast a held throttle spins the bike in the air.
  float bodyMass = 4.f;
  float bodyInertia = 1.2f;
  float rearWheelMass = 1.f;
  float frontWheelMass = 1.f;
  float riderMass = 1.f;
  float headMass = 0.25f;
  float gravityScale = 1.8f;  // every body of the bike falls this much heavier: snappier jumps and landings

  // Drive.
  float speed = 1200.f;         // `_speed`: wheel motor speed at full ramp, degrees per second
  float rotationSpeed = 100.f;  // `_rotationSpeed`: scale of the lifting torque
  float fuel = 100.f;           // `_fuel`
  float motorTorque = 20.f;     // each wheel joint's maximum motor torque, N m
  float wheelDrag = 3.f;        // the wheels' angular drag: what slows the bike while the brake frees the motors
  float tyreGrip = 1.2f;        // tyre friction

  // Suspension: spring frequencies (the springs follow the masses) and travel from the unloaded
  // position. The rear is stiff and short so a lifting torque turns the bike about its rear axle
  // instead of just squashing the rear spring.
  float frontHz = 5.f;
  float rearHz = 8.f;
  float suspensionDamping = 0.7f;
  float droop = 0.12f;      // how far a wheel may hang below its axle point
  float frontBump = 0.15f;  // how far the front may compress
  float rearBump = 0.06f;

  // The bike's own rules.
  EnginePitchRange pitch = kNormalEnginePitch;  // how the engine sound follows the wheels
  bool turbo = false;           // the turbo blows off when the throttle is let go on boost
  float policeSpeedCut = 100;   // the chase car's motor speed is the bike's less this
  int exhaustCount = 1;  // the stock exhaust layout: 1 pipe, 2 twin pipes
};

inline constexpr int kBikeCount = 14;

const std::array<BikeDef, kBikeCount>& bikeDefs();
const BikeDef& bikeDef(int number);

}  // namespace mopo

/*
 * Holds the tuning table of all bikes. A function per body style fills in a shared base, makeDefs
 * then overrides single values for each bike, and bikeDefs keeps the finished table for the whole
 * run. Whatever neither step sets stays at BikeDef's own default, so changing a default also
 * changes the bikes that rely on it.
 */
#include "scenes/ride/BikeDefs.h"

#include <algorithm>

namespace mopo {
namespace {

// Base values of each body style; the table below changes what makes each bike its own.
BikeDef scooter(int n, std::string_view name, std::uint32_t paint, std::uint32_t helmet) {
  // Sets only looks, geometry and seat; mass, inertia and suspension come from BikeDef's defaults.
  BikeDef d;
  d.number = n;
  d.name = name;
  d.style = BodyStyle::Scooter;
  d.paint = Color::rgb(paint);
  d.helmet = Color::rgb(helmet);
  d.jacket = Color::rgb(0xF08A24);
  d.rearAxle = {-1.1f, -1.0f};
  d.frontAxle = {1.15f, -1.0f};
  d.rearRadius = d.frontRadius = 0.42f;
  d.seat = {-0.35f, 0.12f};
  return d;
}

BikeDef dirt(int n, std::string_view name, std::uint32_t paint, std::uint32_t helmet) {
  BikeDef d;
  d.number = n;
  d.name = name;
  d.style = BodyStyle::Dirt;
  d.paint = Color::rgb(paint);
  d.helmet = Color::rgb(helmet);
  d.jacket = Color::rgb(0x3E5C9A);
  // The axles are 2.5 apart, against 2.25 on a scooter and 2.8 on a big bike.
  d.rearAxle = {-1.2f, -1.0f};
  d.frontAxle = {1.3f, -1.0f};
  d.rearRadius = d.frontRadius = 0.5f;
  d.seat = {-0.45f, 0.2f};
  d.bodyMass = 4.5f;
  d.speed = 1500.f;
  d.rotationSpeed = 118.f;
  d.bodyInertia = 1.3f;
  // Lies well behind the midpoint between the axles (0.05), which puts most of the body's weight
  // on the rear wheel and lets the front lift easily.
  d.centreOfMass = {-0.55f, -0.42f};
  d.motorTorque = 26.f;
  d.frontHz = 4.5f;
  d.suspensionDamping = 0.6f;
  d.frontBump = 0.2f;
  d.droop = 0.16f;
  d.tyreGrip = 1.4f;
  return d;
}

BikeDef big(int n, std::string_view name, std::uint32_t paint, std::uint32_t helmet) {
  BikeDef d;
  d.number = n;
  d.name = name;
  d.style = BodyStyle::Big;
  d.paint = Color::rgb(paint);
  d.helmet = Color::rgb(helmet);
  d.jacket = Color::rgb(0x6C7393);
  d.rearAxle = {-1.35f, -1.0f};
  d.frontAxle = {1.45f, -1.0f};
  // The rear wheel is 0.02 larger than the front at the same axle height, so it reaches slightly
  // lower.
  d.rearRadius = 0.52f;
  d.frontRadius = 0.5f;
  d.seat = {-0.4f, 0.15f};
  d.bodyMass = 6.f;
  d.bodyInertia = 1.6f;
  d.rearWheelMass = 1.3f;
  d.riderMass = 1.2f;
  d.speed = 1700.f;
  d.rotationSpeed = 145.f;
  d.centreOfMass = {-0.65f, -0.45f};
  d.motorTorque = 38.f;
  d.frontHz = 4.5f;
  d.rearHz = 7.f;
  d.suspensionDamping = 0.75f;
  d.pitch = kLowEnginePitch;
  d.exhaustCount = 2;
  return d;
}

// Each slot's index equals the number passed to its builder; keep both in step, since bikeDef
// looks bikes up by index. Slots 0 to 13 are written, so kBikeCount must not be less than 14.
std::array<BikeDef, kBikeCount> makeDefs() {
  std::array<BikeDef, kBikeCount> t{};
  // Scooters: light and forgiving, the front comes up gently.
  t[0] = scooter(0, "Moped", 0x2FB7A8, 0xE8453C);
  t[0].speed = 1250.f;
  t[0].rotationSpeed = 96.f;
  t[0].motorTorque = 18.f;
  t[1] = scooter(1, "Vespetta", 0xE8453C, 0xF7F3E3);
  t[1].speed = 1320.f;
  t[1].rotationSpeed = 99.f;
  t[1].policeSpeedCut = 300.f;  // the slower bikes get a slower chase car
  t[2] = scooter(2, "Bumblebee", 0xFFC531, 0xE8453C);
  t[2].speed = 1400.f;
  t[2].rotationSpeed = 102.f;
  t[2].motorTorque = 21.f;
  t[2].policeSpeedCut = 300.f;
  t[3] = scooter(3, "Night Rider", 0x5B6CD6, 0xFFC531);
  t[3].speed = 1480.f;
  t[3].rotationSpeed = 105.f;
  t[3].motorTorque = 22.f;
  t[3].exhaustCount = 2;
  // Dirt bikes: long travel, grippy, lively fronts.
  t[4] = dirt(4, "Mud Hopper", 0xF08A24, 0xF7F3E3);
  t[4].policeSpeedCut = 300.f;
  t[5] = dirt(5, "Grasshopper", 0x5CC83A, 0xF7F3E3);
  t[5].speed = 1550.f;
  t[6] = dirt(6, "Blue Thunder", 0x3A8EE6, 0xE8453C);
  t[6].speed = 1600.f;
  t[6].motorTorque = 28.f;
  // The screamer: small engine at high revs, quick and twitchy.
  t[7] = dirt(7, "Screamer", 0xF7F3E3, 0xE8453C);
  t[7].speed = 1750.f;
  t[7].rotationSpeed = 120.f;
  t[7].bodyMass = 4.f;
  t[7].bodyInertia = 1.1f;
  t[7].pitch = kHighEnginePitch;
  t[8] = dirt(8, "Shadow", 0x3B3950, 0x5CC83A);
  t[8].speed = 1700.f;
  t[8].motorTorque = 30.f;
  t[8].exhaustCount = 2;
  t[9] = dirt(9, "Goldwing", 0xE0A81A, 0xF7F3E3);
  t[9].speed = 1800.f;
  t[9].motorTorque = 32.f;
  t[9].rotationSpeed = 122.f;
  t[9].exhaustCount = 2;
  // Big bikes: heavy, long, low-revving and fast.
  t[10] = big(10, "Cruiser", 0xC8322B, 0xFFC531);
  t[11] = big(11, "Navy Seal", 0x2E4E8C, 0xF7F3E3);
  t[11].speed = 1800.f;
  t[12] = big(12, "Turbo", 0x26A39A, 0xFFC531);
  t[12].speed = 1900.f;
  t[12].motorTorque = 42.f;
  t[12].rotationSpeed = 150.f;
  t[12].turbo = true;
  t[13] = big(13, "King", 0xFFC531, 0xC8322B);
  t[13].speed = 2000.f;
  t[13].motorTorque = 46.f;
  t[13].rotationSpeed = 155.f;
  return t;
}

}  // namespace

// Built on the first call and never altered, so references into it stay valid.
const std::array<BikeDef, kBikeCount>& bikeDefs() {
  static const std::array<BikeDef, kBikeCount> defs = makeDefs();
  return defs;
}

// Out-of-range numbers give the nearest end: -1 becomes bike 0, and one too high becomes the last
// bike. The clamp comes before the cast because a negative number cast to size_t would turn into a
// huge index.
const BikeDef& bikeDef(int number) { return bikeDefs()[static_cast<std::size_t>(std::clamp(number, 0, kBikeCount - 1))]; }

}  // namespace mopo

/*
 * Fills in a fresh settings object for each effect and assigns it to the system whole, so nothing
 * set by an earlier preset or by the caller survives. `unit` multiplies speeds, sizes, gravity and
 * radii, while times, angles and drag stay as written, which lets an effect keep its look at
 * another scale.
 */
#include "engine/fx/ParticlePresets.h"

#include "engine/fx/ParticleSystem.h"

namespace mopo {
namespace {

// Scales both ends, so the spread grows with the range: {0.6, 1.6} with a unit of 60 becomes {36,
// 96}.
FloatRange scaled(FloatRange r, float k) { return {r.min * k, r.max * k}; }

}  // namespace

void makeDustPuff(ParticleSystem& system, float unit) {
  ParticleSettings s;
  s.playOnStart = false;
  s.duration = 0.5f;
  s.rate = 0.f;
  s.bursts = {{0.f, 14}};
  // Leaves room for three bursts of 14 at once, 42 in all.
  s.maxParticles = 48;
  s.lifetime = {0.5f, 0.9f};
  s.speed = scaled({0.6f, 1.6f}, unit);
  s.size = scaled({0.3f, 0.55f}, unit);
  s.rotation = {0.f, 360.f};
  s.angularVelocity = {-60.f, 60.f};
  s.colorA = Color::rgb(0x8C7A66, 0.85f);
  s.colorB = Color::rgb(0xB8AD9E, 0.75f);
  s.endTint = {1, 1, 1, 0};
  s.endSizeScale = 2.2f;
  s.gravity = Vec2{0.f, 0.4f} * unit;  // warm dust drifts up a little as it spreads
  s.drag = 2.5f;
  s.shape = EmissionShape::Circle;
  s.radius = 0.2f * unit;
  s.picture = "particle";
  system.settings = s;
}

void makeDirtSpray(ParticleSystem& system, float unit) {
  ParticleSettings s;
  s.playOnStart = false;
  s.looping = true;
  s.duration = 1.f;
  s.rate = 45.f;
  s.maxParticles = 90;
  s.lifetime = {0.35f, 0.7f};
  s.speed = scaled({3.f, 6.f}, unit);
  s.size = scaled({0.06f, 0.14f}, unit);
  s.rotation = {0.f, 360.f};
  s.angularVelocity = {-360.f, 360.f};
  s.colorA = Color::rgb(0x5A3A1E);
  s.colorB = Color::rgb(0x8E6235);
  s.endTint = {1, 1, 1, 0.2f};
  s.endSizeScale = 0.6f;
  // Gravity has to scale along with speed, or the arcs would change shape: a unit of 60 turns
  // -9.81 into -588.6.
  s.gravity = Vec2{0.f, -9.81f} * unit;
  s.drag = 0.5f;
  s.shape = EmissionShape::Cone;
  s.direction = 150.f;  // behind and above a bike riding towards +x
  s.coneAngle = 18.f;
  s.radius = 0.05f * unit;
  s.picture = "particle";
  system.settings = s;
}

void makeLightRays(ParticleSystem& system, float unit) {
  ParticleSettings s;
  s.playOnStart = false;
  s.duration = 1.6f;
  s.rate = 0.f;
  s.bursts = {{0.f, 10}};
  // Equal to the burst count, so raise both together when adding rays.
  s.maxParticles = 10;
  // Matches the duration, so rays born at time 0 last as long as the effect.
  s.lifetime = 1.6f;
  // With no speed the rays stay at the centre; the look comes from their turning, growth and
  // fading.
  s.speed = 0.f;
  s.size = 4.f * unit;
  s.aspect = {0.22f, 1.f};
  s.pivot = {0.f, 0.5f};  // each ray grows out of the centre
  s.angularVelocity = 25.f;
  s.alignToDirection = true;
  s.evenSpread = true;
  s.colorA = Color::rgb(0xFFD54A, 0.55f);
  s.colorB = Color::rgb(0xFFE98A, 0.45f);
  s.endTint = {1, 1, 1, 0};
  s.startSizeScale = 0.6f;
  s.endSizeScale = 1.1f;
  s.shape = EmissionShape::Point;
  s.space = SimulationSpace::Local;
  s.picture = "ray";
  s.sortingOrder = -10;
  system.settings = s;
}

void makeConfetti(ParticleSystem& system, float unit) {
  ParticleSettings s;
  s.playOnStart = false;
  s.duration = 3.f;
  s.rate = 0.f;
  s.bursts = {{0.f, 70}};
  // Twice the burst of 70, which lets a second burst overlap the first.
  s.maxParticles = 140;
  s.lifetime = {2.5f, 4.f};
  s.speed = scaled({4.f, 9.f}, unit);
  s.size = scaled({0.12f, 0.22f}, unit);
  s.aspect = {1.f, 0.65f};
  s.rotation = {0.f, 360.f};
  s.angularVelocity = {-400.f, 400.f};
  s.palette = {Color::rgb(0xF2443A), Color::rgb(0xFFC93C), Color::rgb(0x3CC864), Color::rgb(0x3A8CF2),
               Color::rgb(0xF25CC1), Color::rgb(0xFF8A2B)};
  s.endTint = {1, 1, 1, 0.4f};
  s.gravity = Vec2{0.f, -4.f} * unit;
  s.drag = 1.2f;  // paper flutters down rather than dropping
  s.shape = EmissionShape::Cone;
  // Straight up, on the same scale that puts the dirt spray's 150 behind and above.
  s.direction = 90.f;
  s.coneAngle = 35.f;
  s.radius = 0.3f * unit;
  s.picture = "confetti";
  system.settings = s;
}

}  // namespace mopo

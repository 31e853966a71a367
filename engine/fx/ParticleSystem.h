#pragma once
// Particle effects: bursts and continuous emission from a shape, simulated in update() on game time
// (a time scale of 0 freezes them) and drawn as pictures, so headless and windowed runs match.
//
//   auto& dust = wheel.addComponent<ParticleSystem>();
//   makeDustPuff(dust);            // see ParticlePresets.h, or fill dust.settings by hand
//   dust.play();                   // on landing
//
// Randomness comes from the effect's own generator, seeded once at start from the scene's generator,
// so an effect never shifts the game's random sequence afterwards. The picture is resolved by name at
// start through the PictureSource service (or by the first drawing context when there is none); an
// unknown picture draws as filled rectangles.
//
// Directions are degrees in the object's space, 0 along +x and 90 straight up. Particle rotation 0 is
// the picture upright. In Local space positions, directions and gravity are in the object's axes and
// the particles move with it; in World space they are emitted from the object and then left behind.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/fx/Tintable.h"
#include "engine/render/DrawContext.h"

namespace mopo {

// A value picked uniformly between min and max for each particle.
struct FloatRange {
  float min = 0, max = 0;
  constexpr FloatRange() = default;
  constexpr FloatRange(float v) : min(v), max(v) {}  // NOLINT: a single value is a fixed range
  constexpr FloatRange(float lo, float hi) : min(lo), max(hi) {}
};

struct ParticleBurst {
  float time = 0;  // seconds into the effect's duration
  int count = 10;
};

enum class EmissionShape {
  Point,   // from the origin, in every direction
  Cone,    // from the origin (or a base line `radius` wide), within coneAngle of `direction`
  Circle,  // from anywhere inside `radius`, straight outwards
  Box,     // from anywhere inside boxSize, within coneAngle of `direction`
};

enum class SimulationSpace { World, Local };

struct ParticleSettings {
  // Timing.
  float duration = 1.f;  // one cycle of emission; bursts are placed within it
  bool looping = false;
  bool playOnStart = true;
  float rate = 10.f;     // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  int maxParticles = 200;  // emission pauses while this many are alive

  // At birth.
  FloatRange lifetime{1.f};
  FloatRange speed{2.f};
  FloatRange size{0.2f};
  FloatRange rotation{0.f};         // degrees
  FloatRange angularVelocity{0.f};  // degrees per second
  Color colorA{1, 1, 1, 1};         // start colour: a mix between A and B...
  Color colorB{1, 1, 1, 1};
  std::vector<Color> palette;       // ...or one of these when there are any
  bool alignToDirection = false;    // adds the emission direction to the rotation (picture up along it)

  // Over the particle's life, linear from birth to death (multipliers of the start colour and size).
  Color startTint{1, 1, 1, 1};
  Color endTint{1, 1, 1, 1};
  float startSizeScale = 1.f;
  float endSizeScale = 1.f;
  Vec2 gravity{0, 0};  // acceleration, units per second squared
  float drag = 0.f;    // fraction of speed lost per second, roughly

  // Shape.
  EmissionShape shape = EmissionShape::Point;
  float direction = 90.f;
  float coneAngle = 25.f;  // half angle either side of the direction
  float radius = 0.f;
  Vec2 boxSize{1, 1};
  // Bursts spread their particles evenly over the shape's directions instead of at random.
  bool evenSpread = false;
  SimulationSpace space = SimulationSpace::World;

  // Look.
  std::string picture = "particle";
  Vec2 aspect{1, 1};  // the drawn box is size * aspect
  Vec2 pivot{0, 0};   // picture centre offset from the particle, in boxes (0, 0.5: its bottom edge sits there)
  DrawPass pass = DrawPass::World;
  int sortingOrder = 0;
};

struct Particle {
  Vec2 position;
  Vec2 velocity;
  float age = 0;
  float lifetime = 1;
  float size = 1;
  float rotation = 0;
  float angularVelocity = 0;
  Color color;
};

class ParticleSystem : public Component, public Drawable, public Tintable {
  MOPO_COMPONENT(ParticleSystem)
 public:
  ParticleSettings settings;

  // Starts emitting from the beginning of the duration; live particles stay.
  void play();
  // Stops emitting; live particles finish their lives.
  void stop();
  // Removes every live particle (emission carries on if playing).
  void clear();
  bool isEmitting() const { return emitting_; }
  // True while emitting or while any particle is alive.
  bool isPlaying() const { return emitting_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Seconds into the current cycle of the duration.
  float effectTime() const { return static_cast<float>(time_); }
  PictureId pictureId() const { return picture_; }

  void start() override;
  void update() override;
  Drawable* asDrawable() override { return this; }

  DrawPass drawPass() const override { return settings.pass; }
  int sortingOrder() const override { return settings.sortingOrder; }
  void draw(DrawContext& context) override;

  Color tint() const override { return tint_; }
  void setTint(Color multiplier) override { tint_ = multiplier; }

 private:
  void advance(Particle& p, float dt) const;
  void advanceAll(float dt);
  // Asks for the picture ahead at each size particles growing from `from` to `to` are drawn at.
  void expectGrowth(DrawContext& context, const Affine& transform, float from, float to) const;
  void skipDeadCycles(double& remaining);
  void emitOver(double from, double to, double after);
  void emit(int count, float dt, bool spread);
  Particle spawn(float spreadFraction);
  void resolvePicture();

  Random random_;
  std::vector<Particle> particles_;
  bool emitting_ = false;
  double time_ = 0;
  double rateCarry_ = 0;
  PictureId picture_;
  bool pictureResolved_ = false;
  Color tint_{1, 1, 1, 1};
};

}  // namespace mopo

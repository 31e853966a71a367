#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/PictureSource.h"

namespace mopo {
namespace {

Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Vec2 unitAt(float degrees) { return {std::cos(degrees * kDegToRad), std::sin(degrees * kDegToRad)}; }

// Guards the sums of frame times against landing a hair short of a whole particle or a cycle end.
constexpr double kTimeEpsilon = 1e-9;

}  // namespace

const TypeInfo& ParticleSystem::staticType() {
  static const TypeInfo info =
      TypeBuilder<ParticleSystem>("ParticleSystem")
          .op("Play", &ParticleSystem::play)
          .op("Stop", &ParticleSystem::stop)
          .op("Clear", &ParticleSystem::clear)
          .readonly("isPlaying", [](const ParticleSystem& p) { return Value{p.isPlaying()}; })
          .readonly("isEmitting", [](const ParticleSystem& p) { return Value{p.isEmitting()}; })
          .readonly("particleCount", [](const ParticleSystem& p) { return Value{p.particleCount()}; })
          .build();
  return info;
}

void ParticleSystem::play() {
  emitting_ = true;
  time_ = 0;
  rateCarry_ = 0;
}

void ParticleSystem::stop() { emitting_ = false; }

void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::start() {
  random_.reseed(scene().random().next());
  resolvePicture();
  if (settings.playOnStart && !emitting_) play();
}

void ParticleSystem::resolvePicture() {
  pictureResolved_ = false;
  picture_ = {};
  if (settings.picture.empty()) {
    pictureResolved_ = true;
    return;
  }
  // Without a picture source (headless) the first drawing context resolves it instead.
  const PictureSource* source = engine().services().get<PictureSource>();
  if (!source) return;
  picture_ = source->find(settings.picture);
  pictureResolved_ = true;
  if (!picture_.valid()) log::warning("no picture named " + settings.picture + " for particles on " + gameObject().name());
}

void ParticleSystem::update() {
  const float dt = time().deltaTime;
  // Particles are only ever seen; the generator was seeded at start, so skipping shifts nothing else.
  if (dt <= 0.f || scene().engine().unseen()) return;
  advanceAll(dt);
  if (!emitting_) return;
  if (settings.duration <= 0.f) {
    // No duration to place anything in: the bursts fire once and emission ends.
    for (const ParticleBurst& b : settings.bursts) emit(b.count, dt, settings.evenSpread);
    emitting_ = false;
    return;
  }
  double remaining = dt;
  skipDeadCycles(remaining);
  while (remaining > 0 && emitting_) {
    double step = std::min(remaining, static_cast<double>(settings.duration) - time_);
    emitOver(time_, time_ + step, remaining - step);
    time_ += step;
    remaining -= step;
    if (time_ + kTimeEpsilon >= settings.duration) {
      if (settings.looping) time_ = 0;
      else emitting_ = false;
    }
  }
}

// A long frame would otherwise run every cycle of a looping effect in turn, although whatever those
// cycles emit dies before the frame ends: skip the whole cycles before the last lifetime's worth.
void ParticleSystem::skipDeadCycles(double& remaining) {
  if (!settings.looping) return;
  const double cycle = settings.duration;
  const double longestLife = std::max({settings.lifetime.min, settings.lifetime.max, 1e-3f});
  const double firstPart = cycle - time_;
  const double skippable = std::floor((remaining - firstPart - longestLife) / cycle) - 1;
  if (skippable < 1) return;
  remaining -= firstPart + skippable * cycle;
  time_ = 0;
}

void ParticleSystem::emitOver(double from, double to, double after) {
  for (const ParticleBurst& b : settings.bursts)
    if (b.time >= from && b.time < to) emit(b.count, static_cast<float>(to - b.time + after), settings.evenSpread);
  if (settings.rate <= 0.f) return;
  // The j-th particle due in this span is born when the carried count reaches j; it then lives the rest.
  const double rate = settings.rate;
  double carry = rateCarry_ + rate * (to - from);
  int due = static_cast<int>(std::floor(carry + kTimeEpsilon));
  for (int j = 1; j <= due; ++j) {
    double born = from + (j - rateCarry_) / rate;
    emit(1, static_cast<float>(std::max(0.0, to - born) + after), false);
  }
  rateCarry_ = std::max(0.0, carry - due);
}

void ParticleSystem::emit(int count, float dt, bool spread) {
  for (int i = 0; i < count; ++i) {
    if (static_cast<int>(particles_.size()) >= settings.maxParticles) return;
    Particle p = spawn(spread ? (static_cast<float>(i) + 0.5f) / static_cast<float>(count) : -1.f);
    advance(p, dt);
    if (p.age < p.lifetime) particles_.push_back(p);
  }
}

Particle ParticleSystem::spawn(float spreadFraction) {
  const ParticleSettings& s = settings;
  auto pick = [this](FloatRange r) { return random_.range(r.min, r.max); };
  // Even spreads replace the random direction only; every other draw stays the same.
  auto pickDirection = [&](float lo, float hi) {
    return spreadFraction >= 0.f ? lo + (hi - lo) * spreadFraction : random_.range(lo, hi);
  };

  Vec2 position;
  float direction = s.direction;
  switch (s.shape) {
    case EmissionShape::Point: direction = pickDirection(0.f, 360.f); break;
    case EmissionShape::Cone:
      direction = s.direction + pickDirection(-s.coneAngle, s.coneAngle);
      position = unitAt(s.direction + 90.f) * random_.range(-s.radius, s.radius);
      break;
    case EmissionShape::Circle:
      direction = pickDirection(0.f, 360.f);
      position = unitAt(direction) * (s.radius * std::sqrt(random_.value()));  // uniform over the disc
      break;
    case EmissionShape::Box:
      direction = s.direction + pickDirection(-s.coneAngle, s.coneAngle);
      position = {random_.range(-0.5f, 0.5f) * s.boxSize.x, random_.range(-0.5f, 0.5f) * s.boxSize.y};
      break;
  }

  Particle p;
  Vec2 heading = unitAt(direction);
  float turn = 0.f;  // the object's rotation, for particles left in the world
  if (s.space == SimulationSpace::World) {
    const Affine& m = gameObject().localToWorld();
    position = m.apply(position).xy();
    Vec2 h = m.applyLinear(heading).xy();
    if (float len = h.length(); len > 1e-6f) heading = h / len;
    turn = m.angleZ();
    direction = std::atan2(heading.y, heading.x) * kRadToDeg;
  }
  p.position = position;
  p.velocity = heading * pick(s.speed);
  p.lifetime = std::max(pick(s.lifetime), 1e-3f);
  p.size = pick(s.size);
  p.rotation = pick(s.rotation) + (s.alignToDirection ? direction - 90.f : turn);
  p.angularVelocity = pick(s.angularVelocity);
  p.color = s.palette.empty() ? mix(s.colorA, s.colorB, random_.value())
                              : s.palette[static_cast<std::size_t>(random_.range(0, static_cast<int>(s.palette.size())))];
  return p;
}

void ParticleSystem::advance(Particle& p, float dt) const {
  p.velocity += settings.gravity * dt;
  if (settings.drag > 0.f) p.velocity = p.velocity * (1.f / (1.f + settings.drag * dt));
  p.position += p.velocity * dt;
  p.rotation += p.angularVelocity * dt;
  p.age += dt;
}

void ParticleSystem::advanceAll(float dt) {
  for (Particle& p : particles_) advance(p, dt);
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

void ParticleSystem::draw(DrawContext& context) {
  if (!pictureResolved_) {
    picture_ = context.picture(settings.picture);
    pictureResolved_ = true;
  }
  const ParticleSettings& s = settings;
  const bool local = s.space == SimulationSpace::Local;
  const Affine& object = gameObject().localToWorld();
  // Growing particles: the sizes their picture will be drawn at, from the smallest now to the largest
  // at the end, so each size is made ahead rather than by the frame it first shows in.
  float smallest = 0, largest = 0;
  Affine grower;
  const bool grows = picture_.valid() && s.endSizeScale > s.startSizeScale;
  for (const Particle& p : particles_) {
    float t = clamp01(p.age / p.lifetime);
    float size = p.size * (s.startSizeScale + (s.endSizeScale - s.startSizeScale) * t);
    Color color = multiply(multiply(p.color, mix(s.startTint, s.endTint, t)), tint_);
    if (size <= 0.f || color.a <= 0.f) continue;
    Vec2 box{size * s.aspect.x, size * s.aspect.y};
    Affine m = Affine::trs({p.position.x, p.position.y, 0}, {0, 0, p.rotation}, {1, 1, 1});
    if (s.pivot.x != 0.f || s.pivot.y != 0.f) m.t += m.applyLinear({s.pivot.x * box.x, s.pivot.y * box.y, 0});
    if (local) m = object * m;
    if (grows) {
      if (largest == 0) grower = m, smallest = size;
      smallest = std::min(smallest, size);
      largest = std::max(largest, p.size * s.endSizeScale);
    }
    if (picture_.valid()) context.drawPicture(picture_, m, box, color);
    else context.fillRect(m, box, color);
  }
  if (largest > 0) expectGrowth(context, grower, smallest, largest);
}

void ParticleSystem::expectGrowth(DrawContext& context, const Affine& transform, float from, float to) const {
  // Picture sizes go up in steps of a quarter; smaller steps here miss none of them.
  const Vec2 aspect = settings.aspect;
  for (float size = from * 1.2f; size < to; size *= 1.2f) context.expectPicture(picture_, transform, aspect * size);
  context.expectPicture(picture_, transform, aspect * to);
}

}  // namespace mopo

// Particle effects: emission counts and timing, the play/stop lifecycle, freezing, determinism,
// simulation space and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/fx/ParticlePresets.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/NullDrawContext.h"
#include "engine/render/PictureSource.h"
#include "engine/render/PictureTextures.h"

namespace mopo {
namespace {

// Runs particle systems inside a real engine and compares particle counts, ages, positions and
// draw calls with values worked out by hand. Tests start from settings whose particles outlive the
// run, change what they study, load a scene through the fixture and step a counted number of
// frames. Recording draw contexts then show what a system would put on screen without needing a
// renderer. Settings go in before the first frame, and frame counts are chosen a little to one
// side of each time boundary so that rounding can't tip a result.
constexpr float kFrame = 1.f / 60.f;

// A settings base that keeps particles alive so counts only reflect emission.
ParticleSettings longLived() {
  ParticleSettings s;
  s.rate = 0;
  s.lifetime = 100.f;
  s.speed = 1.f;
  // Well above the counts the tests expect, so the cap has no effect unless a test lowers it.
  s.maxParticles = 1000;
  s.picture.clear();
  return s;
}

class ParticleTest : public ::testing::Test {
 protected:
  // Loads a scene with one object carrying a system with `settings`.
  ParticleSystem& make(ParticleSettings settings, Vec3 at = {}) {
    // Settings and position are captured by value because the engine holds the builder after this
    // call's parameters are gone.
    engine.registerScene(0, "fx", [this, settings, at](Scene& scene) {
      GameObject& o = scene.createObject("Effect");
      o.setPosition(at);
      system = &o.addComponent<ParticleSystem>();
      system->settings = settings;
    });
    engine.loadSceneNow(0);
    return *system;
  }
  void frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }

  // A fixed seed makes the random parts of emission repeat from run to run.
  Engine engine{EngineConfig{7}};
  ParticleSystem* system = nullptr;
};

TEST_F(ParticleTest, BurstsFireTheirCountAtTheirTime) {
  ParticleSettings s = longLived();
  s.duration = 2.f;
  // A burst is a time and a count. 29 frames reach 0.483 s, before the second burst; 31 frames
  // reach 0.517 s, after it, giving 12 + 5 = 17.
  s.bursts = {{0.f, 12}, {0.5f, 5}};
  ParticleSystem& ps = make(s);
  frames(1);
  EXPECT_EQ(ps.particleCount(), 12);
  frames(28);  // just short of 0.5 s
  EXPECT_EQ(ps.particleCount(), 12);
  frames(2);
  EXPECT_EQ(ps.particleCount(), 17);
  frames(120);  // past the duration: no burst fires twice
  EXPECT_EQ(ps.particleCount(), 17);
  EXPECT_FALSE(ps.isEmitting());
}

// Cycles begin at 0, 0.5, 1 and 1.5 s. Two bursts of 4 give 8 by frame 31. By frame 91 four bursts
// would make 16, but the cap holds the count at 10. Reaching the cap doesn't end emission.
TEST_F(ParticleTest, LoopingRearmsBurstsAndMaxParticlesCaps) {
  ParticleSettings s = longLived();
  s.duration = 0.5f;
  s.looping = true;
  s.bursts = {{0.f, 4}};
  s.maxParticles = 10;
  ParticleSystem& ps = make(s);
  frames(31);  // cycles starting at 0, 0.5
  EXPECT_EQ(ps.particleCount(), 8);
  frames(60);
  EXPECT_EQ(ps.particleCount(), 10);
  EXPECT_TRUE(ps.isEmitting());
}

// Rate per second, frame length, seconds run, particles expected.
struct RateCase {
  float rate;
  float dt;
  // The run lasts this many frames times dt: 4 frames of 0.25 s are one second, so a rate of 200
  // gives 200.
  int frames;
  int expected;
};

// The cases cover both extremes. At 200 per second and 0.25 s frames, one frame must emit 50. At
// 0.5 per second, a frame is worth less than 0.01 of a particle, so the fraction has to carry over
// between frames for 2 to appear in 4 s.
TEST_F(ParticleTest, ContinuousEmissionMatchesTheRateForAnyFrameLength) {
  for (RateCase c : {RateCase{50.f, kFrame, 60, 50}, RateCase{30.f, 1.f / 30.f, 60, 60}, RateCase{7.f, 0.1f, 10, 7},
                     RateCase{200.f, 0.25f, 4, 200}, RateCase{0.5f, kFrame, 240, 2}}) {
    ParticleSettings s = longLived();
    s.rate = c.rate;
    s.looping = true;
    ParticleSystem& ps = make(s);
    frames(c.frames, c.dt);
    EXPECT_EQ(ps.particleCount(), c.expected) << "rate " << c.rate << " dt " << c.dt;
  }
}

// A frame far longer than a looping effect's cycle (a large time scale) skips the cycles whose
// particles are all dead by its end, and still leaves the ones of the last lifetime.
TEST_F(ParticleTest, ALongFrameOnAShortLoopLeavesTheLastLifetimesParticles) {
  ParticleSettings s = longLived();
  s.duration = 1e-4f;
  s.looping = true;
  s.rate = 100.f;
  s.lifetime = 0.5f;
  ParticleSystem& ps = make(s);
  engine.time().timeScale = kMaxTimeScale;
  frames(4, 0.25f);  // 100 s of effect time: a million cycles
  EXPECT_NEAR(ps.particleCount(), 50, 2);
  EXPECT_TRUE(ps.isEmitting());
}

TEST_F(ParticleTest, ContinuousParticlesAreSpreadOverTheFrame) {
  // Born at different moments of one long frame, they have lived different lengths of it.
  ParticleSettings s = longLived();
  s.rate = 40.f;
  s.looping = true;
  ParticleSystem& ps = make(s);
  frames(1, 0.1f);
  ASSERT_EQ(ps.particleCount(), 4);
  // At 40 per second the births are 0.025 s apart, the first one a full interval in. At the end of
  // the 0.1 s frame the ages are therefore 0.075, 0.05, 0.025 and 0, oldest first.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(ps.particles()[static_cast<std::size_t>(i)].age, 0.1f - 0.025f * static_cast<float>(i + 1), 1e-5f);
}

// Emitting and playing are separate states: stop ends the first at once, while the second lasts
// until the last particle dies.
TEST_F(ParticleTest, StopLetsLiveParticlesDieThenIsPlayingTurnsFalse) {
  ParticleSettings s = longLived();
  s.rate = 20.f;
  s.looping = true;
  s.lifetime = 0.5f;
  ParticleSystem& ps = make(s);
  frames(30);
  ASSERT_TRUE(ps.isPlaying());
  int alive = ps.particleCount();
  // About 10 particles should be alive here, 20 per second for 0.5 s. There must be enough of them
  // for the count to fall in 6 frames without reaching zero.
  ASSERT_GT(alive, 5);

  ps.stop();
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying());
  frames(6);
  EXPECT_GT(ps.particleCount(), 0);
  EXPECT_LT(ps.particleCount(), alive);
  EXPECT_TRUE(ps.isPlaying());
  // With the 6 frames before, this is 0.6 s since stop, longer than the 0.5 s lifetime, so even
  // the youngest particle is gone.
  frames(30);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isPlaying());

  ps.play();
  frames(6);
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_GT(ps.particleCount(), 0);
  ps.clear();
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_TRUE(ps.isPlaying()) << "clear keeps emitting";
}

TEST_F(ParticleTest, OneShotEndsAfterDurationPlusLifetime) {
  ParticleSettings s = longLived();
  s.duration = 0.5f;
  s.rate = 10.f;
  s.lifetime = 0.25f;
  ParticleSystem& ps = make(s);
  frames(33);  // 0.55 s
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying());
  // 47 frames in all are about 0.783 s, just beyond duration plus lifetime, 0.5 + 0.25.
  frames(14);  // past 0.75 s: the last particle, born at 0.5 s, is gone
  EXPECT_FALSE(ps.isPlaying());
}

// Effect time must not run while the system waits. The burst is due at time 0, and after 10 idle
// frames it still fires on the first frame after play.
TEST_F(ParticleTest, PlayOnStartOffWaitsForPlay) {
  ParticleSettings s = longLived();
  s.playOnStart = false;
  s.bursts = {{0.f, 3}};
  ParticleSystem& ps = make(s);
  frames(10);
  EXPECT_FALSE(ps.isPlaying());
  ps.play();
  frames(1);
  EXPECT_EQ(ps.particleCount(), 3);
}

TEST_F(ParticleTest, TimeScaleZeroFreezesEverything) {
  ParticleSettings s = longLived();
  s.rate = 30.f;
  s.looping = true;
  s.gravity = {0, -9.81f};
  s.lifetime = 0.4f;
  ParticleSystem& ps = make(s);
  frames(10);
  // A copy, since the system's own list is what the frozen frames might change.
  std::vector<Particle> before = ps.particles();
  engine.time().timeScale = 0.f;
  // Two seconds of frames, five times the 0.4 s lifetime, so any leak of unscaled time would age
  // or remove particles.
  frames(120);
  ASSERT_EQ(ps.particles().size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(ps.particles()[i].position, before[i].position);
    EXPECT_EQ(ps.particles()[i].age, before[i].age);
  }
  EXPECT_FLOAT_EQ(ps.effectTime(), 10 * kFrame);
}

// The box, the cone and the speed range give each particle a varying start, heading and speed, so
// its position depends on random draws.
ParticleSettings randomSpray() {
  ParticleSettings s = longLived();
  s.looping = true;
  s.rate = 60.f;
  s.shape = EmissionShape::Box;
  s.boxSize = {2, 1};
  s.coneAngle = 60.f;
  s.speed = {1.f, 4.f};
  s.gravity = {0, -3.f};
  return s;
}

// Builds its own engine, so two calls share no state. The last element isn't a particle: it
// carries the scene generator's next number, which lets callers see whether emission used that
// generator.
std::vector<Vec2> positionsAfter(std::uint64_t seed, int n, bool playing = true) {
  Engine engine(EngineConfig{seed});
  engine.registerScene(0, "fx", [playing](Scene& scene) {
    auto& ps = scene.createObject("Effect").addComponent<ParticleSystem>();
    ps.settings = randomSpray();
    ps.settings.playOnStart = playing;
  });
  engine.loadSceneNow(0);
  for (int i = 0; i < n; ++i) engine.frame(kFrame);
  std::vector<Vec2> out;
  for (const Particle& p : engine.scene()->roots()[0]->getComponent<ParticleSystem>()->particles()) out.push_back(p.position);
  out.push_back({static_cast<float>(engine.scene()->random().next()), 0});  // the scene's next draw
  return out;
}

TEST(ParticleDeterminism, SameSeedGivesSameParticles) {
  std::vector<Vec2> a = positionsAfter(3, 40);
  EXPECT_EQ(a, positionsAfter(3, 40));
  EXPECT_NE(a, positionsAfter(4, 40));
}

// Both runs use the same seed, but one never plays. If emitting took numbers from the scene's
// generator, the busy run's last element would differ from the idle one's.
TEST(ParticleDeterminism, EmittingNeverDrawsFromTheScenesGenerator) {
  std::vector<Vec2> busy = positionsAfter(5, 40, true);
  std::vector<Vec2> idle = positionsAfter(5, 40, false);
  // Shows that the busy run really held particles, without which the equal last elements would
  // mean nothing.
  ASSERT_GT(busy.size(), idle.size());
  EXPECT_EQ(busy.back(), idle.back());
}

// Directions are in degrees from +x towards +y, and the object's own turn adds to them: direction
// 0 on an object turned by 90 heads along (0, 1). A cone angle of 0 removes the spread, and the
// speed of 1 makes velocity equal to the heading.
TEST_F(ParticleTest, ShapesAimWhereTheyShould) {
  struct Case {
    EmissionShape shape;
    float direction;
    float objectAngle;
    Vec2 expectedHeading;
  };
  for (Case c : {Case{EmissionShape::Cone, 0.f, 0.f, {1, 0}}, Case{EmissionShape::Cone, 90.f, 0.f, {0, 1}},
                 Case{EmissionShape::Cone, 0.f, 90.f, {0, 1}}, Case{EmissionShape::Box, 180.f, 0.f, {-1, 0}}}) {
    ParticleSettings s = longLived();
    s.shape = c.shape;
    s.direction = c.direction;
    s.coneAngle = 0.f;
    s.bursts = {{0.f, 3}};
    // Builds the scene here because make can't turn the object. Capturing by reference works since
    // the load below runs the builder while the locals still exist.
    engine.registerScene(0, "fx", [&](Scene& scene) {
      GameObject& o = scene.createObject("Effect");
      o.setRotationZ(c.objectAngle);
      system = &o.addComponent<ParticleSystem>();
      system->settings = s;
    });
    engine.loadSceneNow(0);
    frames(1);
    ASSERT_EQ(system->particleCount(), 3);
    for (const Particle& p : system->particles()) {
      EXPECT_NEAR(p.velocity.x, c.expectedHeading.x, 1e-4f) << "direction " << c.direction << " turn " << c.objectAngle;
      EXPECT_NEAR(p.velocity.y, c.expectedHeading.y, 1e-4f) << "direction " << c.direction << " turn " << c.objectAngle;
    }
  }
}

TEST_F(ParticleTest, CircleEmitsOutwardsFromInsideTheRadius) {
  ParticleSettings s = longLived();
  s.shape = EmissionShape::Circle;
  s.radius = 2.f;
  // Without speed the particles stay where they were born, so their distance from the object at
  // (10, 5) measures the spawn area itself.
  s.speed = 0.f;
  s.bursts = {{0.f, 50}};
  ParticleSystem& ps = make(s, {10, 5});
  frames(1);
  ASSERT_EQ(ps.particleCount(), 50);
  for (const Particle& p : ps.particles()) EXPECT_LE((p.position - Vec2{10, 5}).length(), 2.f + 1e-4f);
}

// Four particles share the full circle in steps of 90 degrees, starting half a step in. The first
// points to 45, so its rotation is 45 - 90 = -45. Speed is 0, so that angle has to come from the
// emission direction and not from movement. Both sides are normalised because the same angle can
// be written in more than one way.
TEST_F(ParticleTest, EvenSpreadFansABurstAndAlignsPicturesAlongIt) {
  ParticleSettings s = longLived();
  s.speed = 0.f;
  s.bursts = {{0.f, 4}};
  s.evenSpread = true;
  s.alignToDirection = true;
  ParticleSystem& ps = make(s);
  frames(1);
  ASSERT_EQ(ps.particleCount(), 4);
  // Directions 45, 135, 225, 315; the picture's up points along each, so rotation is direction - 90.
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(normalizeDegrees(ps.particles()[static_cast<std::size_t>(i)].rotation), normalizeDegrees(45.f + 90.f * i - 90.f), 1e-3f);
}

// Remembers where each particle was drawn.
class RecordingContext : public DrawContext {
 public:
  DrawPass pass() const override { return DrawPass::World; }
  PictureId picture(std::string_view) override { return {}; }
  Vec2 pictureSize(PictureId) const override { return {}; }
  // Pictures and rectangles go into the same record, so a test can read sizes and colours
  // whichever way the system draws.
  void drawPicture(PictureId, const Affine& m, Vec2 size, Color c, float, bool, bool) override { record(m, size, c); }
  void fillRect(const Affine& m, Vec2 size, Color c) override { record(m, size, c); }
  void drawText(std::string_view, const Affine&, Vec2, const TextStyle&) override {}
  Vec2 measureText(std::string_view, const TextStyle&) override { return {}; }
  void pushClip(const Rect&) override {}
  void popClip() override {}

  // The three lists run in parallel: index i in each belongs to the same draw call.
  std::vector<Vec3> at;
  std::vector<Vec2> sizes;
  std::vector<Color> colors;

 private:
  void record(const Affine& m, Vec2 size, Color c) {
    at.push_back(m.t);
    sizes.push_back(size);
    colors.push_back(c);
  }
};

// Also resolves pictures and keeps the picture sizes (longer side, bucketed) asked for ahead.
class GrowthContext : public RecordingContext {
 public:
  PictureId picture(std::string_view) override { return PictureId{1}; }
  // Kept as buckets, not raw sizes, because a growing particle's exact size changes every frame
  // while many sizes share one bucket.
  void expectPicture(PictureId, const Affine&, Vec2 size) override { expected.push_back(bucketOf(size)); }
  static int bucketOf(Vec2 size) { return PictureTextures::bucket(std::max(size.x, size.y) * kPixelsPerUnit); }
  static constexpr float kPixelsPerUnit = 40.f;
  std::vector<int> expected;
};

// The particle's longer side grows from 0.5 to 3 units, 20 to 120 pixels at 40 per unit. The first
// draw must already ask for every bucket on that path, so later frames are checked against that
// draw's requests alone.
TEST_F(ParticleTest, GrowingParticlesAskAheadForEverySizeTheyWillBeDrawnAt) {
  ParticleSettings s = longLived();
  s.picture = "dot";
  s.speed = 0.f;
  s.lifetime = 2.f;
  s.size = 1.f;
  s.aspect = {0.25f, 1.f};
  s.startSizeScale = 0.5f;
  s.endSizeScale = 3.f;
  s.bursts = {{0.f, 1}};
  ParticleSystem& ps = make(s);
  frames(1);
  GrowthContext first;
  ps.draw(first);
  ASSERT_EQ(first.sizes.size(), 1u);
  first.expected.push_back(GrowthContext::bucketOf(first.sizes[0]));  // made when it first showed
  // With the first frame this makes 111 frames, 1.85 s, so the particle nears full size but
  // doesn't reach the end of its 2 s life.
  for (int i = 0; i < 110; ++i) {
    frames(1);
    GrowthContext ctx;
    ps.draw(ctx);
    for (Vec2 size : ctx.sizes) {
      const int b = GrowthContext::bucketOf(size);
      EXPECT_NE(std::find(first.expected.begin(), first.expected.end(), b), first.expected.end())
          << "size bucket " << b << " was not asked for when the particle appeared (frame " << i << ")";
    }
  }
}

TEST_F(ParticleTest, WorldParticlesStayBehindLocalOnesFollowTheObject) {
  for (SimulationSpace space : {SimulationSpace::World, SimulationSpace::Local}) {
    ParticleSettings s = longLived();
    s.speed = 0.f;
    s.bursts = {{0.f, 1}};
    s.space = space;
    ParticleSystem& ps = make(s, {5, 0});
    frames(1);
    // No frame runs between the move and the draw, so a local particle has to pick up the object's
    // position at draw time, while a world one stays at its birth point (5, 0).
    ps.gameObject().setPosition({10, 2});
    RecordingContext ctx;
    ps.draw(ctx);
    ASSERT_EQ(ctx.at.size(), 1u);
    Vec3 expected = space == SimulationSpace::World ? Vec3{5, 0} : Vec3{10, 2};
    EXPECT_NEAR(ctx.at[0].x, expected.x, 1e-5f);
    EXPECT_NEAR(ctx.at[0].y, expected.y, 1e-5f);
  }
}

TEST_F(ParticleTest, DrawAppliesLifeCurvesAspectAndTint) {
  ParticleSettings s = longLived();
  s.speed = 0.f;
  s.lifetime = 1.f;
  s.size = 2.f;
  s.aspect = {0.5f, 1.f};
  s.startSizeScale = 1.f;
  s.endSizeScale = 3.f;
  // Both colours are equal, so the green of 0.5 is known in advance whatever mix of them a
  // particle gets.
  s.colorA = s.colorB = {1, 0.5f, 1, 1};
  s.startTint = {1, 1, 1, 1};
  s.endTint = {1, 1, 1, 0};
  s.bursts = {{0.f, 1}};
  ParticleSystem& ps = make(s);
  frames(30);  // half its life
  ps.setTint({1, 1, 1, 0.5f});
  RecordingContext ctx;
  ps.draw(ctx);
  ASSERT_EQ(ctx.sizes.size(), 1u);
  EXPECT_NEAR(ctx.sizes[0].x, 2.f, 1e-3f);  // 2 * 2 (size over life) * 0.5 (aspect)
  EXPECT_NEAR(ctx.sizes[0].y, 4.f, 1e-3f);
  EXPECT_NEAR(ctx.colors[0].g, 0.5f, 1e-5f);
  EXPECT_NEAR(ctx.colors[0].a, 0.25f, 1e-3f);  // half faded, times the tint
  // With the tint fully transparent the system must issue no draw calls at all, not invisible
  // ones.
  ps.setTint({1, 1, 1, 0});
  RecordingContext hidden;
  ps.draw(hidden);
  EXPECT_TRUE(hidden.at.empty());
}

// Draws five times without a frame in between and compares positions exactly, so drawing can't be
// what moves the particles.
TEST_F(ParticleTest, DrawingLeavesTheSimulationAlone) {
  ParticleSystem& ps = make(randomSpray());
  frames(20);
  std::vector<Particle> before = ps.particles();
  NullDrawContext ctx;
  for (int i = 0; i < 5; ++i) ps.draw(ctx);
  ASSERT_EQ(ps.particles().size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(ps.particles()[i].position, before[i].position);
}

// Knows one picture, "particle".
class OnePicture : public PictureSource {
 public:
  // Other names get a default id, which the test expects to read as not valid.
  PictureId find(std::string_view name) const override { return name == "particle" ? PictureId{3} : PictureId{}; }
  Vec2 designSize(PictureId) const override { return {1, 1}; }
  Image rasterise(PictureId, int) override { return {}; }
};

TEST_F(ParticleTest, PictureResolvesAtStartElseRectangles) {
  OnePicture pictures;
  // Provided before make loads the scene, because the name is looked up when the system starts.
  engine.services().provide<PictureSource>(&pictures);
  for (std::string name : {"particle", "no-such-picture"}) {
    ParticleSettings s = longLived();
    s.picture = name;
    s.bursts = {{0.f, 6}};
    ParticleSystem& ps = make(s);
    frames(1);
    NullDrawContext ctx;
    ps.draw(ctx);
    bool known = name == "particle";
    EXPECT_EQ(ps.pictureId().valid(), known);
    // All six particles are drawn either way: as pictures when the name is known, as plain
    // rectangles when it isn't.
    EXPECT_EQ(ctx.counts().pictures, known ? 6 : 0) << name;
    EXPECT_EQ(ctx.counts().rects, known ? 0 : 6) << name;
  }
}

// Drives the system by message name and reads its state through the type's field table instead of
// calling the methods directly.
TEST_F(ParticleTest, PlayAndStopByNameAndIsPlayingReadable) {
  ParticleSettings s = longLived();
  s.playOnStart = false;
  s.rate = 30.f;
  s.looping = true;
  s.lifetime = 0.1f;
  ParticleSystem& ps = make(s);
  frames(1);
  const Field* playing = ps.type().findField("isPlaying");
  ASSERT_NE(playing, nullptr);
  EXPECT_EQ(playing->get(ps), Value{false});
  EXPECT_TRUE(ps.gameObject().send("Play"));
  frames(5);
  EXPECT_EQ(playing->get(ps), Value{true});
  EXPECT_TRUE(ps.gameObject().send("Stop"));
  // About 0.33 s, beyond the 0.1 s lifetime, so the field turns false once the last particles have
  // died.
  frames(20);
  EXPECT_EQ(playing->get(ps), Value{false});
}

struct PresetCase {
  const char* name;
  std::function<void(ParticleSystem&, float)> apply;
  // Whether the effect is still playing long after play, until stop is called.
  bool loops;
};

TEST_F(ParticleTest, PresetsWaitForPlayEmitAndFinish) {
  for (const PresetCase& c : {PresetCase{"dust", makeDustPuff, false}, PresetCase{"dirt", makeDirtSpray, true},
                              PresetCase{"rays", makeLightRays, false}, PresetCase{"confetti", makeConfetti, false}}) {
    engine.registerScene(0, "fx", [&](Scene& scene) {
      system = &scene.createObject("Effect").addComponent<ParticleSystem>();
      c.apply(*system, 1.f);
    });
    engine.loadSceneNow(0);
    // No particles are wanted yet: a preset has to stay idle until play, even after several
    // frames.
    frames(5);
    EXPECT_FALSE(system->isPlaying()) << c.name;
    system->play();
    frames(5);
    EXPECT_GT(system->particleCount(), 0) << c.name;
    // Ten seconds, enough for the one-shot presets to emit and die out while the looping one
    // carries on.
    frames(600);
    EXPECT_EQ(system->isPlaying(), c.loops) << c.name;
    system->stop();
    // Stop lets live particles finish, so the looping preset needs these 5 s before it counts as
    // no longer playing.
    frames(300);
    EXPECT_FALSE(system->isPlaying()) << c.name;
  }
}

TEST_F(ParticleTest, PresetUnitScalesDistances) {
  ParticleSystem& ps = make(longLived());
  makeConfetti(ps, 60.f);
  // Copied before the second call overwrites the settings, so the same preset can be compared at
  // units 60 and 1. Speed, size and gravity are distances and scale by 60; lifetime is a time and
  // must stay the same.
  ParticleSettings metres = ps.settings;
  makeConfetti(ps, 1.f);
  EXPECT_FLOAT_EQ(metres.speed.max, ps.settings.speed.max * 60.f);
  EXPECT_FLOAT_EQ(metres.size.min, ps.settings.size.min * 60.f);
  EXPECT_FLOAT_EQ(metres.gravity.y, ps.settings.gravity.y * 60.f);
  EXPECT_EQ(metres.lifetime.max, ps.settings.lifetime.max);
}

}  // namespace
}  // namespace mopo

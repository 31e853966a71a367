// Animation clips on game time: poses along the way, where they end, what stopping restores, and fades
// through Tintable.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/fx/Animation.h"
#include "engine/fx/Easing.h"
#include "engine/fx/Tintable.h"

namespace mopo {
namespace {

// Steps a real engine in fixed 1/60 s frames and checks what an Animation component does to the
// object that carries it. The fixture loads a scene with one scaled and turned object. Tests add
// clips, play them by name, run a counted number of frames, then read the object's transform or a
// probe's tint. Frame counts stand for clip time, so checks at the end of a clip run a frame or
// more past it to absorb rounding.
constexpr float kFrame = 1.f / 60.f;

// A drawable stand-in that only keeps its tint.
class TintProbe : public Component, public Tintable {
  MOPO_COMPONENT(TintProbe)
 public:
  Color tint() const override { return value; }
  void setTint(Color c) override { value = c; }
  // Red, green and alpha all differ, so a fade that wrote to the wrong channel would show.
  Color value{0.5f, 0.25f, 1.f, 1.f};
};

const TypeInfo& TintProbe::staticType() {
  static const TypeInfo t = TypeBuilder<TintProbe>("TintProbe").build();
  return t;
}

class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.registerScene(0, "anim", [this](Scene& scene) {
      object = &scene.createObject("Thing");
      // Scale and angle are both away from their neutral values, so a test can tell a restored
      // pose from one reset to scale 1 or angle 0.
      object->setLocalScale({2, 2, 1});
      object->setLocalEulerAngles({0, 0, 30});
      anim = &object->addComponent<Animation>();
    });
    engine.loadSceneNow(0);
    // One frame passes before a test adds or plays anything, so clip time counts from play and not
    // from the scene load.
    frames(1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }

  Engine engine;
  GameObject* object = nullptr;
  Animation* anim = nullptr;
};

TEST_F(AnimationTest, ScalePulseGoesUpAndReturnsToTheOriginalScale) {
  // The clip lasts 30 frames. At frame 15 the scale is 1.5 times the start: 2 becomes 3 in x and 1
  // becomes 1.5 in z. Frame 31 is just past the end, where the scale must match the original
  // exactly.
  anim->addClip(AnimationClip::scalePulse("Pulse", 0.5f, 1.5f));
  anim->play("Pulse");
  frames(15);  // the top of the pulse
  EXPECT_NEAR(object->localScale().x, 3.f, 1e-3f);
  EXPECT_NEAR(object->localScale().z, 1.5f, 1e-3f);
  frames(16);
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_EQ(object->localScale(), (Vec3{2, 2, 1}));
}

// Each replay comes 10 frames into a 30-frame pulse, while the object is still enlarged. If play
// took that scale as its new base, the size would grow with every round. The last 40 frames
// outlast the final pulse.
TEST_F(AnimationTest, ReplayingMidPulseNeverRatchetsTheScale) {
  anim->addClip(AnimationClip::scalePulse("Pulse", 0.5f, 1.5f));
  for (int i = 0; i < 4; ++i) {
    anim->play("Pulse");
    frames(10);
  }
  frames(40);
  EXPECT_EQ(object->localScale(), (Vec3{2, 2, 1}));
}

TEST_F(AnimationTest, ClipsReportLengthDefaultAndUnknownNames) {
  anim->addClip(AnimationClip::fade("Out", 0.8f, 1.f, 0.f));
  anim->addClip(AnimationClip::spin("Flip", 1.25f, 360.f, SpinAxis::Y));
  // The first clip added becomes the default without being asked for.
  EXPECT_EQ(anim->defaultClip(), Name("Out"));
  EXPECT_FLOAT_EQ(anim->length("Flip"), 1.25f);
  EXPECT_FLOAT_EQ(anim->length("Nope"), 0.f);
  // A failed play returns false and leaves nothing playing.
  EXPECT_FALSE(anim->play("Nope"));
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_TRUE(anim->setDefaultClip("Flip"));
  anim->play();
  EXPECT_TRUE(anim->isPlaying("Flip"));
  EXPECT_FALSE(anim->isPlaying("Out"));
  // Adding a clip under a used name replaces it.
  anim->addClip(AnimationClip::fade("Out", 0.3f, 1.f, 0.f));
  EXPECT_EQ(anim->clips().size(), 2u);
  EXPECT_FLOAT_EQ(anim->length("Out"), 0.3f);
}

TEST_F(AnimationTest, IsPlayingFollowsGameTime) {
  anim->addClip(AnimationClip::slide("Once", 0.5f, {0, 0}, {4, 0}));
  anim->addClip(AnimationClip::spin("Loop", 0.5f, 360.f).looping());
  anim->play("Once");
  // 24 frames are 0.4 s, inside the 0.5 s clip; 7 more make about 0.517 s, just past it.
  frames(24);
  EXPECT_TRUE(anim->isPlaying());
  frames(7);
  EXPECT_FALSE(anim->isPlaying());

  anim->play("Loop");
  // 2.5 s is five turns of the loop, yet clipTime stays below one clip length because it wraps.
  frames(150);
  EXPECT_TRUE(anim->isPlaying("Loop"));
  EXPECT_LT(anim->clipTime(), 0.5f);

  // A time scale of 0 holds both the clock and the pose.
  engine.time().timeScale = 0.f;
  float held = anim->clipTime();
  Vec3 pose = object->localEulerAngles();
  frames(30);
  EXPECT_EQ(anim->clipTime(), held);
  EXPECT_EQ(object->localEulerAngles(), pose);
}

TEST_F(AnimationTest, FadeDrivesTintAlphaAndKeepsItsColour) {
  auto& probe = object->addComponent<TintProbe>();
  anim->addClip(AnimationClip::fade("Out", 1.f, 1.f, 0.f));
  anim->play("Out");
  frames(30);
  EXPECT_NEAR(probe.value.a, 0.5f, 1e-3f);
  EXPECT_EQ(probe.value.r, 0.5f);
  EXPECT_EQ(probe.value.g, 0.25f);
  // 61 frames pass the 1 s end, where alpha must be exactly 0 and not merely close.
  frames(31);
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_EQ(probe.value.a, 0.f);
}

TEST_F(AnimationTest, FadeReachesChildrenOnlyWhenAsked) {
  auto& own = object->addComponent<TintProbe>();
  auto& child = engine.scene()->createObject("Child", object).addComponent<TintProbe>();
  for (bool children : {false, true}) {
    // The first round leaves the object's own alpha at 0, so both are reset. Re-adding "Out"
    // replaces the clip with the one that has the new flag.
    own.value.a = child.value.a = 1.f;
    AnimationClip fade = AnimationClip::fade("Out", 0.1f, 1.f, 0.f);
    fade.fadeChildren = children;
    anim->addClip(fade);
    anim->play("Out");
    frames(10);
    EXPECT_EQ(own.value.a, 0.f);
    EXPECT_EQ(child.value.a, children ? 0.f : 1.f);
  }
}

// Halfway from x = 1 to x = 5 is 3. Stop puts the object back at 1, the clip's first pose. Two
// things prevent that: keepPoseOnStop on the clip, or stop(false) for a single call.
TEST_F(AnimationTest, StopRestoresTheStartPoseUnlessToldOtherwise) {
  auto& probe = object->addComponent<TintProbe>();
  anim->addClip(AnimationClip::slide("Slide", 1.f, {1, 0}, {5, 0}, Ease::Linear));
  anim->addClip(AnimationClip::fade("Blink", 0.5f, 1.f, 0.f).looping());
  anim->addClip(AnimationClip::slide("Keep", 1.f, {1, 0}, {5, 0}, Ease::Linear).keepPoseOnStop());

  anim->play("Slide");
  frames(30);
  EXPECT_NEAR(object->localPosition().x, 3.f, 1e-3f);
  anim->stop();
  EXPECT_EQ(object->localPosition(), (Vec3{1, 0}));

  anim->play("Blink");
  frames(10);
  // Unless the blink has dimmed the probe by now, finding alpha 1 after stop would prove nothing.
  ASSERT_LT(probe.value.a, 1.f);
  anim->stop();
  EXPECT_EQ(probe.value.a, 1.f);

  anim->play("Keep");
  frames(30);
  anim->stop();
  EXPECT_NEAR(object->localPosition().x, 3.f, 1e-3f);

  anim->play("Slide");
  frames(30);
  anim->stop(false);
  EXPECT_NEAR(object->localPosition().x, 3.f, 1e-3f);
}

// The turn is added to the angle held at play: 30 + 180 / 2 = 120 about Z. The flip about Y
// reaches 90 and leaves Z at 30.
TEST_F(AnimationTest, SpinTurnsFromThePoseAtPlayAboutTheChosenAxis) {
  anim->addClip(AnimationClip::spin("Turn", 1.f, 180.f, SpinAxis::Z));
  anim->addClip(AnimationClip::spin("Flip", 1.f, 180.f, SpinAxis::Y));
  anim->play("Turn");
  frames(30);
  EXPECT_NEAR(object->localEulerAngles().z, 120.f, 1e-2f);
  anim->stop();
  EXPECT_NEAR(object->localEulerAngles().z, 30.f, 1e-3f);
  anim->play("Flip");
  frames(30);
  EXPECT_NEAR(object->localEulerAngles().y, 90.f, 1e-2f);
  EXPECT_NEAR(object->localEulerAngles().z, 30.f, 1e-3f);
}

TEST_F(AnimationTest, PlayAndStopByName) {
  anim->addClip(AnimationClip::spin("Spin", 1.f, 360.f).looping());
  anim->addClip(AnimationClip::scalePulse("Pulse", 1.f, 2.f));
  EXPECT_TRUE(object->send("Play"));
  EXPECT_TRUE(anim->isPlaying("Spin"));
  EXPECT_TRUE(object->send("PlayClip", std::string("Pulse")));
  EXPECT_TRUE(anim->isPlaying("Pulse"));
  EXPECT_TRUE(object->send("Stop"));
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_EQ(anim->type().findField("isPlaying")->get(*anim), Value{false});
}

TEST_F(AnimationTest, PlayOnStartPlaysTheDefaultClip) {
  GameObject& other = engine.scene()->createObject("Other");
  auto& a = other.addComponent<Animation>();
  a.addClip(AnimationClip::scalePulse("Pulse", 1.f, 2.f));
  // Set after the component is added but before its first frame, so the flag has to be read when
  // that frame runs.
  a.playOnStart = true;
  frames(1);
  EXPECT_TRUE(a.isPlaying("Pulse"));
}

// Inputs outside 0 to 1 clamp to the ends, so -3 gives 0 and 4 gives 1. The comparisons are exact
// because a clip's final pose depends on the curve's end value.
TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InOutSine, Ease::OutBack,
                 Ease::OutElastic}) {
    EXPECT_EQ(ease(e, 0.f), 0.f);
    EXPECT_EQ(ease(e, 1.f), 1.f);
    EXPECT_EQ(ease(e, -3.f), 0.f);
    EXPECT_EQ(ease(e, 4.f), 1.f);
  }
  EXPECT_LT(ease(Ease::InQuad, 0.5f), 0.5f);
  EXPECT_GT(ease(Ease::OutQuad, 0.5f), 0.5f);
  EXPECT_GT(ease(Ease::OutBack, 0.7f), 1.f);  // overshoots before settling
}

}  // namespace
}  // namespace mopo

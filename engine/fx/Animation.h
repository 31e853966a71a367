#pragma once
// Plays named procedural clips (scale pulse, fade, slide, spin) on its own object, one clip at a time,
// on game time in update(): a time scale of 0 holds the pose.
//
//   auto& anim = object.addComponent<Animation>();
//   anim.addClip(AnimationClip::scalePulse("Pulse", 0.25f, 1.3f));
//   anim.addClip(AnimationClip::spin("Flip", 1.f, 360.f, SpinAxis::Y).looping());
//   anim.play("Pulse");
//
// Pulse and spin are relative to the pose at play time; slide and fade use their own end points. A
// clip that plays once holds its last pose when it ends. Playing a clip stops the one playing first
// (with its stop rule), so replaying a pulse mid-way never ratchets the scale up.
// Fades go through the Tintable components of the object (and, if asked, its descendants).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/fx/AnimationClip.h"

namespace mopo {

class Tintable;

class Animation : public Component {
  MOPO_COMPONENT(Animation)
 public:
  // Plays the default clip once started.
  bool playOnStart = false;

  // Adds a clip, replacing one of the same name; the first clip added becomes the default.
  AnimationClip& addClip(AnimationClip clip);
  const AnimationClip* clip(Name name) const;
  const std::vector<AnimationClip>& clips() const { return clips_; }
  // False (and a warning) when there is no such clip.
  bool setDefaultClip(Name name);
  Name defaultClip() const;
  // Seconds of one pass of the clip; 0 for an unknown one.
  float length(Name name) const;

  void play();            // the default clip
  bool play(Name name);   // false (and a warning) when there is no such clip
  void stop();            // by the playing clip's restoreOnStop
  void stop(bool restoreStartPose);
  bool isPlaying() const { return playing_; }
  bool isPlaying(Name name) const;
  // The clip playing or last played; empty before any.
  Name currentClip() const;
  // Seconds into the current pass of the playing clip.
  float clipTime() const { return static_cast<float>(time_); }

  void start() override;
  void update() override;

 private:
  struct TintTarget {
    Ref<Component> component;
    Tintable* tintable;
    Color base;
  };
  void playClip(const std::string& name);
  void stopOp() { stop(); }
  int indexOf(Name name) const;
  void captureBase(const AnimationClip& c);
  void collectTintables(const GameObject& object, bool descendants);
  void applyPose(const AnimationClip& c, float t);

  std::vector<AnimationClip> clips_;
  int default_ = -1;
  int current_ = -1;
  bool playing_ = false;
  double time_ = 0;

  Vec3 baseScale_{1, 1, 1};
  Vec3 baseEuler_;
  std::vector<TintTarget> tints_;
};

}  // namespace mopo

/*
 * Scales, turns, moves or fades its own object, one clip at a time. play() stops the running clip,
 * captures the base pose and shows the first pose; update() then advances the time and hands
 * progress to applyPose(), which works from the captured base or the clip's end points, not from
 * the previous frame. Clips are tracked by index, which stays valid because they are only replaced
 * in place or appended.
 */
#include "engine/fx/Animation.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/fx/Tintable.h"

namespace mopo {

const TypeInfo& Animation::staticType() {
  static const TypeInfo info = TypeBuilder<Animation>("Animation")
                                   .op("Play", static_cast<void (Animation::*)()>(&Animation::play))
                                   .op("PlayClip", &Animation::playClip)
                                   .op("Stop", &Animation::stopOp)
                                   .field("playOnStart", &Animation::playOnStart)
                                   .readonly("isPlaying", [](const Animation& a) { return Value{a.isPlaying()}; })
                                   .readonly("clip", [](const Animation& a) { return Value{a.currentClip().str()}; })
                                   .build();
  return info;
}

AnimationClip& Animation::addClip(AnimationClip clip) {
  if (int i = indexOf(clip.name); i >= 0) {
    // Stop while the old clip is still in its slot: restoring the start pose reads its kind and
    // values, which the next line overwrites.
    if (i == current_ && playing_) stop();
    clips_[static_cast<std::size_t>(i)] = std::move(clip);
    return clips_[static_cast<std::size_t>(i)];
  }
  // Appending can move the storage, so references and pointers from earlier addClip() or clip()
  // calls may not outlive it.
  clips_.push_back(std::move(clip));
  if (default_ < 0) default_ = 0;
  return clips_.back();
}

int Animation::indexOf(Name name) const {
  for (std::size_t i = 0; i < clips_.size(); ++i)
    if (clips_[i].name == name) return static_cast<int>(i);
  return -1;
}

const AnimationClip* Animation::clip(Name name) const {
  int i = indexOf(name);
  return i < 0 ? nullptr : &clips_[static_cast<std::size_t>(i)];
}

bool Animation::setDefaultClip(Name name) {
  int i = indexOf(name);
  if (i < 0) {
    log::warning("no animation clip " + name.str() + " on " + gameObject().name());
    return false;
  }
  default_ = i;
  return true;
}

Name Animation::defaultClip() const { return default_ < 0 ? Name() : clips_[static_cast<std::size_t>(default_)].name; }

float Animation::length(Name name) const {
  const AnimationClip* c = clip(name);
  return c ? c->length : 0.f;
}

Name Animation::currentClip() const { return current_ < 0 ? Name() : clips_[static_cast<std::size_t>(current_)].name; }

bool Animation::isPlaying(Name name) const { return playing_ && currentClip() == name; }

void Animation::play() {
  if (default_ < 0) {
    log::warning("Animation on " + gameObject().name() + " has no clips to play");
    return;
  }
  play(clips_[static_cast<std::size_t>(default_)].name);
}

void Animation::playClip(const std::string& name) { play(Name(name)); }

bool Animation::play(Name name) {
  int i = indexOf(name);
  if (i < 0) {
    log::warning("no animation clip " + name.str() + " on " + gameObject().name());
    return false;
  }
  // Must come before captureBase(). Replayed at the top of a 1.3 pulse, the object would otherwise
  // offer 1.3 as its base scale and peak at 1.69.
  if (playing_) stop();
  current_ = i;
  playing_ = true;
  time_ = 0;
  const AnimationClip& c = clips_[static_cast<std::size_t>(i)];
  captureBase(c);
  applyPose(c, 0.f);
  return true;
}

void Animation::stop() {
  if (!playing_) return;
  stop(clips_[static_cast<std::size_t>(current_)].restoreOnStop);
}

void Animation::stop(bool restoreStartPose) {
  if (!playing_) return;
  playing_ = false;
  // Progress 0 is the clip's own start: pulse and spin return to the captured base, but a slide
  // goes to `from` and a fade to fromAlpha, whatever the object showed before play().
  if (restoreStartPose) applyPose(clips_[static_cast<std::size_t>(current_)], 0.f);
}

void Animation::start() {
  if (playing_) captureBase(clips_[static_cast<std::size_t>(current_)]);  // tintables added after play()
  else if (playOnStart && default_ >= 0) play();
}

void Animation::update() {
  if (!playing_) return;
  const AnimationClip& c = clips_[static_cast<std::size_t>(current_)];
  time_ += time().deltaTime;
  // A clip of zero length ends here on its first update, looping or not, so the fmod and division
  // below never see a zero.
  if (c.length <= 0.f || (!c.loop && time_ >= c.length)) {
    applyPose(c, 1.f);  // a once clip holds its last pose
    playing_ = false;
    return;
  }
  // Carries the excess into the next pass so a loop keeps time: with a length of 0.25, a time of
  // 0.27 becomes 0.02.
  if (c.loop) time_ = std::fmod(time_, static_cast<double>(c.length));
  applyPose(c, static_cast<float>(time_ / c.length));
}

void Animation::captureBase(const AnimationClip& c) {
  // Relative clips start from wherever the object is now.
  baseScale_ = gameObject().localScale();
  baseEuler_ = gameObject().localEulerAngles();
  tints_.clear();
  if (c.kind == ClipKind::Fade) collectTintables(gameObject(), c.fadeChildren);
}

void Animation::collectTintables(const GameObject& object, bool descendants) {
  for (const auto& comp : object.components()) {
    if (comp->removed()) continue;
    // The Ref sits beside the raw Tintable pointer so that applyPose() can skip a component that
    // is gone before using that pointer.
    if (auto* t = dynamic_cast<Tintable*>(comp.get())) tints_.push_back({Ref<Component>(comp.get()), t, t->tint()});
  }
  if (!descendants) return;
  for (const auto& child : object.children()) collectTintables(*child, true);
}

void Animation::applyPose(const AnimationClip& c, float t) {
  const float u = ease(c.ease, t);
  GameObject& o = gameObject();
  switch (c.kind) {
    // Raw t decides the ends because sin(pi) in float is not exactly 0. Midway through a 1.3 pulse
    // with InOutSine, u is 0.5, the bump is 1 and the scale is 1.3 times the base.
    case ClipKind::ScalePulse: {
      // Up and back within one pass; exactly the base scale at both ends.
      float bump = (t <= 0.f || t >= 1.f) ? 0.f : std::sin(kPi * u);
      o.setLocalScale(baseScale_ * (1.f + (c.peakScale - 1.f) * bump));
      break;
    }
    case ClipKind::Fade: {
      float alpha = c.fromAlpha + (c.toAlpha - c.fromAlpha) * u;
      for (TintTarget& target : tints_) {
        if (!target.component) continue;
        // Red, green and blue come from the captured tint; its alpha is replaced, not multiplied.
        Color k = target.base;
        k.a = alpha;
        target.tintable->setTint(k);
      }
      break;
    }
    case ClipKind::Slide: o.setLocalPosition(c.from + (c.to - c.from) * u); break;
    case ClipKind::Spin: {
      Vec3 e = baseEuler_;
      (c.axis == SpinAxis::Z ? e.z : e.y) += c.degrees * u;
      o.setLocalEulerAngles(e);
      break;
    }
  }
}

}  // namespace mopo

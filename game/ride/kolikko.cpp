#include "game/ride/kolikko.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"

namespace mopo {

const TypeInfo& kolikko::staticType() {
  static const TypeInfo t = TypeBuilder<kolikko>("kolikko")
                                .op("koski", &kolikko::koski)
                                .field("myarvo", &kolikko::myarvo)
                                .field("otti", &kolikko::otti)
                                .field("mytimer", &kolikko::mytimer)
                                .field("scaleChange", &kolikko::scaleChange)
                                .field("yarvo", &kolikko::yarvo)
                                .readonly("coinsound2", [](const kolikko& k) {
                                  return Value(k.coinsound2 ? k.coinsound2->name : std::string());
                                })
                                .readonly("coinsound3", [](const kolikko& k) {
                                  return Value(k.coinsound3 ? k.coinsound3->name : std::string());
                                })
                                .build();
  return t;
}

namespace {

constexpr float kBobHeight = 1.1f;

}  // namespace

void kolikko::start() {
  src_ = gameObject().getComponent<AudioSourceComponent>();
  trigger_ = gameObject().getComponent<Collider2D>();
  yarvo = gameObject().localPosition().y;
  scaleChange = {-0.01f, -0.01f, -0.01f};
  if (otti == 0) noteBobRange();
}

void kolikko::noteBobRange() {
  const GameObject& o = gameObject();
  const Vec3 at = o.localPosition();
  Vec3 low{at.x, yarvo, at.z}, high{at.x, yarvo + kBobHeight, at.z};
  if (const GameObject* parent = o.parent()) {
    low = parent->localToWorld().apply(low);
    high = parent->localToWorld().apply(high);
  }
  // A little wider than the path, for rounding; the physics layer still checks the exact pose when
  // something comes this close.
  const float margin = 0.01f + 1e-5f * std::max({std::fabs(low.x), std::fabs(low.y), std::fabs(high.x), std::fabs(high.y)});
  bobRange_.min = {std::min(low.x, high.x) - margin, std::min(low.y, high.y) - margin};
  bobRange_.max = {std::max(low.x, high.x) + margin, std::max(low.y, high.y) + margin};
  if (trigger_) trigger_->setMoveRange(bobRange_);
}

void kolikko::koski() {
  otti = 1;
  // It flies off now: out of its bobbing range.
  if (trigger_) trigger_->clearMoveRange();
  if (!src_) src_ = gameObject().getComponent<AudioSourceComponent>();
  const int r = scene().random().range(0, 3);
  if (!src_) return;
  if (r == 1)
    src_->play();
  else if (r == 0 && coinsound2)
    src_->playOneShot(*coinsound2);
  else if (r == 2 && coinsound3)
    src_->playOneShot(*coinsound3);
}

namespace {

// The bob height at a moment of game time. Every waiting coin asks for the same moment in a step, so
// the last answer is kept.
float bobAt(double seconds) {
  thread_local double asked = -1;
  thread_local float answer = 0;
  if (seconds != asked) {
    asked = seconds;
    answer = pingPong(static_cast<float>(seconds) * -0.5f, 1.1f);
  }
  return answer;
}

}  // namespace

void kolikko::fixedUpdate() {
  GameObject& o = gameObject();
  // 1. A collected coin flies up and left while it shrinks.
  if (otti == 1) {
    mytimer += 1;
    o.translate({-0.1f, 0.2f, 0}, Space::Self);
    if (o.localScale().x > 0.1f) o.setLocalScale(o.localScale() + scaleChange);
  }
  // 2. Gone after 200 steps.
  if (mytimer > 200) o.destroy();
  // 3. A waiting coin bobs on game time.
  if (otti == 0) {
    Vec3 pos = o.localPosition();
    pos.y = yarvo + bobAt(time().time);
    o.setLocalPosition(pos);
    // Moved some other way (its parent, or itself out of its resting place): the range follows.
    if (!bobRange_.contains(o.position().xy())) noteBobRange();
  }
}

}  // namespace mopo

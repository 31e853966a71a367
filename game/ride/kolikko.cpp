#include "game/ride/kolikko.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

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

void kolikko::start() {
  src_ = gameObject().getComponent<AudioSourceComponent>();
  yarvo = gameObject().localPosition().y;
  scaleChange = {-0.01f, -0.01f, -0.01f};
}

void kolikko::koski() {
  otti = 1;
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
  }
}

}  // namespace mopo

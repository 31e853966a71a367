#include "game/ride/kolikko.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameContents.h"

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

kolikko::~kolikko() {
  if (Collider2D* t = trigger_.get()) t->clearMoveRange();
}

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
  parent_ = o.parent();
  if (parent_) {
    low = parent_->localToWorld().apply(low);
    high = parent_->localToWorld().apply(high);
    parentAt_ = parent_->localToWorld().t;
    parentTurn_ = parent_->localToWorld().m[1][0];
  }
  // A little wider than the path, for rounding; the physics layer still checks the exact pose when
  // something comes this close.
  const float margin = 0.01f + 1e-5f * std::max({std::fabs(low.x), std::fabs(low.y), std::fabs(high.x), std::fabs(high.y)});
  bobRange_.min = {std::min(low.x, high.x) - margin, std::min(low.y, high.y) - margin};
  bobRange_.max = {std::max(low.x, high.x) + margin, std::max(low.y, high.y) + margin};
  if (trigger_) trigger_->setMoveRange(bobRange_, this);
}

bool kolikko::parentMoved() const {
  if (!parent_) return false;
  const Affine& w = parent_->localToWorld();
  return w.t.x != parentAt_.x || w.t.y != parentAt_.y || w.t.z != parentAt_.z || w.m[1][0] != parentTurn_;
}

void kolikko::koski() {
  // It flies off from where it bobs now (it may have skipped moves out of view), out of its range.
  refreshPose();
  otti = 1;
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

// Whether a box may be drawn in this step's frame: it is near the main camera's view (grown by half a
// view each way, as the camera moves before the frame is drawn). Anything may be, without a camera
// (one added later is not looked for: its coins just keep bobbing).
bool mayBeSeen(const Scene& scene, std::int64_t step, const Bounds2D& box) {
  struct View {
    const Scene* scene = nullptr;
    Ref<Camera> camera;
    bool found = false;  // a camera was found in this scene (a scene without one is not searched again)
    std::int64_t step = -1;
    bool all = true;
    Bounds2D box;
  };
  thread_local View view;
  if (view.scene != &scene || (view.found && !view.camera)) {
    view.scene = &scene;
    view.camera = findMainCamera(scene);
    view.found = static_cast<bool>(view.camera);
    view.step = -1;
  }
  if (view.step != step) {
    view.step = step;
    view.all = !view.camera;
    if (Camera* c = view.camera.get()) {
      const Vec2 eye = c->eye(c->screen());
      const float w = 2.f * c->halfWidth(), h = 2.f * c->halfHeight();
      view.box = {{eye.x - w, eye.y - h}, {eye.x + w, eye.y + h}};
    }
  }
  return view.all || (box.max.x >= view.box.min.x && box.min.x <= view.box.max.x && box.max.y >= view.box.min.y &&
                      box.min.y <= view.box.max.y);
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
    turnTime_ = time().time;
    turned_ = true;
    if (poseWaiting_ && !parentMoved() && !mayBeSeen(scene(), time().stepCount, bobRange_)) return;
    bob(turnTime_, true);
    // Moved some other way (its parent, or itself out of its resting place): the range follows.
    if (!bobRange_.contains(o.position().xy())) noteBobRange();
  }
}

void kolikko::bob(double seconds, bool always) {
  GameObject& o = gameObject();
  Vec3 pos = o.localPosition();
  const float y = yarvo + bobAt(seconds);
  if (pos.y == y && !always) return;
  pos.y = y;
  o.setLocalPosition(pos);
}

void kolikko::refreshPose() {
  if (otti == 0 && turned_) bob(turnTime_, false);
}

}  // namespace mopo

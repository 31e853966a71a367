#include "game/ride/kolikko.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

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

// What may be drawn in a step's frame: the box near the main camera's view (grown by half a view each
// way, as the camera moves before the frame is drawn), or anything without a camera (one added later
// is not looked for: its coins just keep bobbing).
struct View {
  const Scene* scene = nullptr;
  Ref<Camera> camera;
  bool found = false;  // a camera was found in this scene (a scene without one is not searched again)
  std::int64_t step = -1;
  bool all = true;
  Bounds2D box;

  bool mayShow(const Bounds2D& b) const {
    return all || (b.max.x >= box.min.x && b.min.x <= box.max.x && b.max.y >= box.min.y && b.min.y <= box.max.y);
  }
};

const View& viewAt(const Scene& scene, std::int64_t step) {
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
  return view;
}

}  // namespace

// The resting coins of one scene with the boxes they bob within. The step walk asks once a step,
// before it would pass the first of them, so a coin the view comes near takes that very step in its
// place.
class kolikko::Sleepers final : public StepWaker {
 public:
  explicit Sleepers(const Scene& scene) : scene_(scene) {}
  static std::shared_ptr<Sleepers> of(const Scene& scene);

  void wakeDue() override {
    const View& view = viewAt(scene_, scene_.engine().time().stepCount);
    for (std::size_t i = 0; i < entries_.size();) {
      if (!view.mayShow(entries_[i].box)) {
        ++i;
        continue;
      }
      // Due, or awake already by some other cause: either way it leaves the list. Order here does
      // not matter; the walk keeps the coins' own.
      kolikko* k = entries_[i].coin;
      k->wake();
      remove(*k);
    }
  }
  void add(kolikko& k) {
    k.listed_ = true;
    k.slot_ = entries_.size();
    entries_.push_back({k.bobRange_, &k});
  }
  void update(const kolikko& k) { entries_[k.slot_].box = k.bobRange_; }
  void remove(kolikko& k) {
    k.listed_ = false;
    entries_[k.slot_] = entries_.back();
    entries_[k.slot_].coin->slot_ = k.slot_;
    entries_.pop_back();
  }

 private:
  struct Entry {
    Bounds2D box;
    kolikko* coin;
  };
  const Scene& scene_;
  std::vector<Entry> entries_;  // walked every step: the boxes are read without touching the coins
};

std::shared_ptr<kolikko::Sleepers> kolikko::Sleepers::of(const Scene& scene) {
  thread_local std::vector<std::pair<const Scene*, std::weak_ptr<Sleepers>>> all;
  std::erase_if(all, [](const auto& e) { return e.second.expired(); });
  for (const auto& [s, list] : all)
    if (s == &scene) return list.lock();
  auto made = std::make_shared<Sleepers>(scene);
  all.emplace_back(&scene, made);
  return made;
}

kolikko::~kolikko() {
  if (Collider2D* t = trigger_.get()) t->clearMoveRange();
  if (listed_) sleepers_->remove(*this);
}

void kolikko::start() {
  src_ = gameObject().getComponent<AudioSourceComponent>();
  trigger_ = gameObject().getComponent<Collider2D>();
  yarvo = gameObject().localPosition().y;
  scaleChange = {-0.01f, -0.01f, -0.01f};
  sleepers_ = Sleepers::of(scene());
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
  wake();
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

void kolikko::rest() {
  sleepSteps(kNoStep, sleepers_.get(), true);
  if (listed_) sleepers_->update(*this);
  else sleepers_->add(*this);
}

void kolikko::poseWaiting(bool waiting) {
  poseWaiting_ = waiting;
  // Box2D took its pose: from the next step on it writes its moves again.
  if (!waiting) wake();
}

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
    if (poseWaiting_ && !parentMoved() && !viewAt(scene(), time().stepCount).mayShow(bobRange_)) {
      rest();
      return;
    }
    bob(time().time, true);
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
  // The moment of its last step, slept through or not.
  if (otti == 0 && lastStepTime() >= 0) bob(lastStepTime(), false);
}

}  // namespace mopo

#include "scenes/ride/GhostRider.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Anchor.h"
#include "engine/ui/Text.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/ride/BestRuns.h"
#include "game/ride/RecordTapes.h"
#include "game/ride/RideNames.h"
#include "game/ride/RunTape.h"
#include "scenes/GameRuntime.h"
#include "scenes/ride/ReplayRun.h"

namespace mopo {

namespace {

constexpr int kBehindTheRider = 20;  // the ghost draws under the rider's bike (20..40)

}  // namespace

const TypeInfo& GhostRider::staticType() {
  static const TypeInfo t = TypeBuilder<GhostRider>("GhostRider").field("alpha", &GhostRider::alpha).build();
  return t;
}

GhostRider::GhostRider() = default;
GhostRider::~GhostRider() = default;

void GhostRider::start() {
  auto* profile = engine().services().get<ProfileStore>();
  auto* shelf = engine().services().get<BestRuns>();
  if (!profile || !shelf || profile->getInt(keys::ghostsoff) == 1) return;
  GameObject* tapeObject = scene().find(Name(ridenames::runtape));
  if (RunTape* tape = tapeObject ? tapeObject->getComponent<RunTape>() : nullptr; tape && tape->playingBack()) return;
  std::optional<Replay> best = shelf->best(profile->getInt(keys::maa), profile->getInt(keys::mopo));
  // A top rider's run chosen on the RANKS panel rides instead of the player's own best.
  if (auto* tapes = engine().services().get<RecordTapes>())
    if (std::optional<Replay> board = tapes->boardGhost(profile->getInt(keys::maa))) best = std::move(board);
  // A run of another simulation would not ride the same way: it is kept, not raced.
  if (!best || !best->sameSimulation()) return;

  replay_ = std::make_unique<Replay>(std::move(*best));
  ghost_ = std::make_unique<GameRuntime>();  // headless, silent, a profile in memory
  // Only its bike's pictures are copied here: its dust, sparks and spray are never seen.
  ghost_->engine().setUnseen(true);
  std::string error;
  if (!startReplay(*ghost_, *replay_, error)) {
    log::warning("no ghost: " + error);
    ghost_.reset();
    return;
  }
  GameObject* canvas = scene().find(Name(ridenames::Canvas));
  if (!canvas) return;
  GameObject& o = scene().createObject("ghostlead", canvas);
  auto& text = o.addComponent<ui::Text>("", 30.f);
  text.size = {360, 50};
  text.bold = true;
  text.outline = true;
  text.color = Color{0.85f, 0.93f, 1.f, 0.9f};
  text.raycastTarget = false;
  // Bottom centre, between the pedals and clear of the progress bar and the coins at the top.
  o.setLocalPosition({0, 48, 0});
  ui::anchorTo(o, {0.f, -0.5f});
  label_ = &text;
}

void GhostRider::lateUpdate() {
  if (!ghost_) return;
  catchUp();
  if (!ghostBike_) {
    GameObject* bike = ghost_->engine().scene() ? ghost_->engine().scene()->find(Name(ridenames::mopo)) : nullptr;
    if (!bike) return;
    ghostBike_ = bike;
    buildMirror(*bike);
  }
  if (!rider_) rider_ = scene().find(Name(ridenames::mopo));
  poseMirror();
  showLead();
}

// The ghost's game runs its recorded frames until it has ridden as long as this run.
void GhostRider::catchUp() {
  Engine& g = ghost_->engine();
  const double here = time().time - scene().startTime();
  while (frameRun_ < replay_->frames.size() && g.time().time - replay_->startTime < here) {
    const FrameRun& run = replay_->frames[frameRun_];
    g.time().timeScale = 1;
    g.frame(run.delta);
    if (++inRun_ >= run.count) {
      ++frameRun_;
      inRun_ = 0;
    }
  }
}

void GhostRider::buildMirror(GameObject& ghostBike) {
  auto walk = [this](auto& self, GameObject& from) -> void {
    if (auto* sprite = from.getComponent<SpriteRenderer>()) {
      GameObject& to = scene().createObject("ghost" + from.name());
      auto& copy = to.addComponent<SpriteRenderer>(sprite->pictureName());
      copy.setSize(sprite->size());
      copy.flipX = sprite->flipX;
      copy.flipY = sprite->flipY;
      copy.order = sprite->order - kBehindTheRider;
      copy.color = sprite->color;
      copy.color.a *= alpha;
      mirror_.push_back({&from, sprite, &to, &copy, sprite->picture()});
    }
    for (const auto& child : from.children()) self(self, *child);
  };
  walk(walk, ghostBike);
}

void GhostRider::poseMirror() {
  for (Mirrored& m : mirror_) {
    GameObject* from = m.from.get();
    GameObject* to = m.to.get();
    if (!to) continue;
    const bool shown = from && from->activeInHierarchy();
    if (to->activeSelf() != shown) to->setActive(shown);
    if (!shown) continue;
    to->setPosition(from->position());
    to->setLocalEulerAngles(from->eulerAngles());
    to->setLocalScale(from->lossyScale());
    // A picture changed on the ghost's bike is changed here too.
    if (m.fromSprite && m.sprite && m.fromSprite->picture() != m.seen) {
      m.seen = m.fromSprite->picture();
      m.sprite->setPicture(m.fromSprite->pictureName());
    }
  }
}

void GhostRider::showLead() {
  if (!rider_ || !ghostBike_ || !label_) return;
  lead_ = ghostBike_->position().x - rider_->position().x;
  const int metres = static_cast<int>(std::lround(lead_));
  if (metres == shownLead_) return;
  shownLead_ = metres;
  label_->setText("GHOST " + std::string(metres > 0 ? "+" : "") + std::to_string(metres) + " m");
}

}  // namespace mopo

#include "game/ride/Canister.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/GameObject.h"
#include "engine/fx/Animation.h"
#include "engine/physics/Collider2D.h"
#include "game/ride/RideNames.h"

namespace mopo {

namespace {
const Name kPlayer(ridenames::PlayerTag);
// By name: the race car takes fuel too, and its type is in a later folder.
const Name kAddFuel(ridenames::AddFuel);
}  // namespace

const TypeInfo& Canister::staticType() {
  static const TypeInfo t = TypeBuilder<Canister>("Canister")
                                .field("_fuel", &Canister::_fuel)
                                .field("_destroyAnimationName", &Canister::_destroyAnimationName)
                                .readonly("_pickUpSound", [](const Canister& c) {
                                  return Value(c._pickUpSound ? c._pickUpSound->name : std::string());
                                })
                                .build();
  return t;
}

void Canister::start() {
  src_ = gameObject().getComponent<AudioSourceComponent>();
  anim_ = gameObject().getComponent<Animation>();
}

void Canister::onTriggerEnter(Collider2D& other) {
  if (!other.gameObject().compareTag(kPlayer)) return;
  // A bike with several colliders enters with each of them; the canister pays once.
  if (taken_) return;
  taken_ = true;
  if (src_ && _pickUpSound) src_->playOneShot(*_pickUpSound);
  other.gameObject().send(kAddFuel, _fuel);
  float length = 0;
  if (anim_) {
    const Name clip(_destroyAnimationName);
    anim_->play(clip);
    length = anim_->length(clip);
  }
  startRoutine(vanish(length));
}

Routine Canister::vanish(float seconds) {
  co_await wait(seconds);
  gameObject().destroy();
}

}  // namespace mopo

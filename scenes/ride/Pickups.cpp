/*
 * Turns bare objects into coins or fuel canisters by adding pictures, trigger colliders, sounds
 * and the component that holds the pickup's value or fuel. The caller creates and places the
 * object.
 */
#include "scenes/ride/Pickups.h"

#include "engine/audio/AudioSourceComponent.h"
#include "engine/fx/Animation.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "game/ride/Canister.h"
#include "game/ride/RideNames.h"
#include "game/ride/kolikko.h"
#include "scenes/SceneKit.h"

namespace mopo {

using namespace kit;

void dressCoin(Scene& scene, GameObject& coin, int value, int order) {
  // Any value other than 100 gets the big look, the "coin10" name and the wider trigger.
  const bool big = value != 100;
  const char* look = big ? "coin10" : "coin";
  coin.setName(Name(look));
  coin.setTag(ridenames::coinTag);
  sprite(coin, look, big ? Vec2{0.85f, 0.85f} : Vec2{0.6f, 0.6f}, order);
  coin.addComponent<CircleCollider2D>(big ? 0.42f : 0.32f).setTrigger(true);
  coin.addComponent<AudioSourceComponent>().setClip(clipOf(scene, sounds::kCoin1));
  auto& k = coin.addComponent<kolikko>();
  k.myarvo = value;
  k.coinsound2 = clipOf(scene, sounds::kCoin2);
  k.coinsound3 = clipOf(scene, sounds::kCoin3);
}

void dressCanister(Scene& scene, GameObject& can, float fuel, int order) {
  // The picture sits on a child so that the bobbing scales it alone, leaving the trigger on the
  // parent at a constant size.
  GameObject& look = object(scene, "look", {}, &can);
  sprite(look, "fuel", {0.9f, 0.9f}, order);
  auto& bob = look.addComponent<Animation>();
  bob.addClip(AnimationClip::scalePulse("Bob", 1.2f, 1.08f).looping());
  bob.playOnStart = true;

  can.addComponent<BoxCollider2D>(Vec2{0.8f, 0.9f}).setTrigger(true);
  can.addComponent<AudioSourceComponent>().setVolume(0.9f);
  can.addComponent<Animation>().addClip(AnimationClip::spin("Vanish", 0.45f, 720.f, SpinAxis::Y));
  auto& c = can.addComponent<Canister>();
  c._fuel = fuel;
  // Must match the name of the clip added above, as the canister is given only this string.
  c._destroyAnimationName = "Vanish";
  c._pickUpSound = clipOf(scene, sounds::kCashRegister);
}

}  // namespace mopo

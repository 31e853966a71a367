#pragma once
// Wheel contact watcher, one on each wheel of the rider's bike. The drive step reads `koskee`; the front
// wheel also raises the landing thump and dust when it lands hard.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace mopo {

namespace audio {
struct AudioClip;
}
class AudioSourceComponent;
class ParticleSystem;
class Rigidbody2D;

class rengaskoskee : public Component {
  MOPO_COMPONENT(rengaskoskee)
 public:
  int koskee = 0;                       // 1 while touching, 0 after the latest contact ended
  Ref<Rigidbody2D> _rig;                // the wheel's own body, found at start
  Ref<ParticleSystem> _impact;          // landing dust (scene value)
  const audio::AudioClip* _impactSound = nullptr;  // landing thump (scene value)
  Ref<AudioSourceComponent> _srcImpact;  // plays the thump (scene value)
  int osulaskuri = 0;
  float osutimer = 0;
  int isfrontwheel = 0;  // scene value: 1 on the front wheel
  int maa = 0;           // track number, read at start
  Ref<GameObject> mopo;  // the bike, on the delivery track only

  void start() override;
  void fixedUpdate() override;
  void onCollisionEnter(const Collision2D& collision) override;
  void onCollisionStay(const Collision2D& collision) override;
  void onCollisionExit(const Collision2D& collision) override;
  void onTriggerEnter(Collider2D& other) override;
};

}  // namespace mopo

#pragma once
// The chase car of track 999. It waits a second, takes the rider's motor speed as its own (a little
// lower), then drives after the bike: catching up fast when far behind, pressing harder while the rider
// is not on the rear wheel, and falling back while a long wheelie holds it off close behind.
//
// The catch itself is decided by the bike's contacts (MobileCarController, rengaskoskee): the car's
// body carries the tag "police", and a catch by the bike's body cuts `kaasu` (cutThrottle).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/ride/TrackPieces.h"

namespace mopo {

namespace audio {
struct AudioClip;
}
class AudioSourceComponent;
class GameObject;
class MobileCarController;
class Rigidbody2D;
class WheelJoint2D;
class rengaskoskee;

class police : public Component, public ChaseCar {
  MOPO_COMPONENT(police)
 public:
  float distance = 0;                         // bike x minus car x, while the bike is ahead
  float kaasu = 0;                            // throttle 0..1; the template sets where it starts
  std::vector<Ref<WheelJoint2D>> _wheels;     // collected at start
  Ref<Rigidbody2D> _rig;                      // the car's body
  Vec2 mass;                                  // centre of mass, (0, -1) once started
  float _speed = 2000;                        // motor speed at full throttle; replaced when the chase begins
  Ref<GameObject> eturengas;                  // scene value: the front wheel, with a contact watcher
  Ref<GameObject> mopo;                       // the rider's bike, found when the chase begins
  int moponumero = 0;                         // profile "mopo"
  int ready = 0;                              // 1 once the chase has begun
  int nostinopeutta = 0;                      // 1 while the catch-up raise is locked
  Ref<AudioSourceComponent> myaudio;          // scene value: the siren
  const audio::AudioClip* lahella = nullptr;  // scene value: the siren heard near
  const audio::AudioClip* kaukana = nullptr;  // scene value: the siren heard far
  int onkaukana = 0;                          // 1 while more than 10 units behind

  void cutThrottle() override { kaasu = 0; }

  void start() override;
  void fixedUpdate() override;
  void update() override;

  Routine otakohdemaahan();
  Routine nostaanopeuttaa();

 private:
  // Handles kept from the chase's begin so the frame step never searches.
  Ref<MobileCarController> bike_;
  Ref<rengaskoskee> frontWatch_;
};

}  // namespace mopo

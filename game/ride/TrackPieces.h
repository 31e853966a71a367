#pragma once
// What the ride asks of the pieces a track puts around the bike. The ride declares these small
// interfaces and the track's components implement them, so the ride never includes a tracks header:
// the bike finds the piece's component as the interface (getComponent<FollowsBike>() and so on).
#include <string>

namespace mopo {

class GameObject;

// A follower of the rider's bike (the camera, the rays, the scenery movers): told which bike to follow
// when that bike starts.
class FollowsBike {
 public:
  virtual void followBike(GameObject& bike) = 0;

 protected:
  ~FollowsBike() = default;
};

// A gate piece the bike knocks over: once touched it fades out and goes.
class GatePiece {
 public:
  virtual void koskee() = 0;

 protected:
  ~GatePiece() = default;
};

// A packet riding in the wheelbarrow. Marked thrown, it fades out once it falls free.
class CarriedPacket {
 public:
  virtual void markThrown() = 0;

 protected:
  ~CarriedPacket() = default;
};

// The chase car: a catch by the bike's body takes its throttle away.
class ChaseCar {
 public:
  virtual void cutThrottle() = 0;

 protected:
  ~ChaseCar() = default;
};

// The medal pictures of the riding scene, by stars earned (1 bronze, 2 silver, 3 gold).
class MedalPictures {
 public:
  virtual const std::string& medalPicture(int stars) const = 0;

 protected:
  ~MedalPictures() = default;
};

}  // namespace mopo

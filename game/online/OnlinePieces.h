#pragma once
// What the online components ask of pieces that live in later game folders. The online folder
// declares these small interfaces and the ride's and tracks' components implement them, so nothing
// here includes a ride or tracks header.
#include <string>

namespace mopo {

class GameObject;

// The controller of a rider's bike: a record from a rider who claims the crown has it look again.
class CrownClaims {
 public:
  virtual void kerrouuskunkku(const std::string& nimi) = 0;

 protected:
  ~CrownClaims() = default;
};

// The riding camera: the bike it follows, the own rider's in an online race.
class FollowedBike {
 public:
  virtual GameObject* followedBike() const = 0;

 protected:
  ~FollowedBike() = default;
};

}  // namespace mopo

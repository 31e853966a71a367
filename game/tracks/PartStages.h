#pragma once
// The fitted part stages of a bike and the visual pass that shows them: one of several alternative
// children inside the bike's "putkiparent", "WheelF", "WhellB" and "etuiskariparent" is switched on.
// The pass hides the defaults first and never hides any other alternative, so it expects a fresh bike
// whose only active alternatives are the template's defaults.
#include <array>

namespace mopo {

class ProfileStore;
class Scene;

struct PartStages {
  std::array<int, 5> stage{};  // slots 0 exhaust, 1 engine, 2 tyres, 3 rims, 4 brakes

  // "part" + slot + "inuse" + bike for the five slots; all 0 without a store.
  static PartStages ofBike(const ProfileStore* profile, int bike);
};

// Looks the part parents up by name in the scene (start-up work, not per frame). The front fork is
// only dressed when withFork is true.
void showPartStages(Scene& scene, const PartStages& stages, bool withFork);

}  // namespace mopo

#pragma once
// Sets up a riding scene from the stored track and bike numbers: creates the bike and the track,
// sets the medal targets, seats passengers and retunes the bike, creates the special-mode actors,
// picks the scenery set and sky colour, and dresses the bike with its part stages 0.1 s later.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Name.h"
#include "engine/core/Routine.h"
#include "game/ride/TrackPieces.h"

namespace mopo {

class GameObject;
class MobileCarController;

class trackmanager : public Component, public MedalPictures {
  MOPO_COMPONENT(trackmanager)
 public:
  int maa = 0;                 // track number (profile "maa")
  int mopo = 0;                // bike number (profile "mopo")
  std::vector<int> targets;    // base medal target per track template; scene value
  int selectedpart0 = 0;       // part stages of the rider's bike, filled by osatviiveella
  int selectedpart1 = 0;
  int selectedpart2 = 0;
  int selectedpart3 = 0;
  int selectedpart4 = 0;
  std::string ruskee;          // bronze medal picture; scene value
  std::string hopee;           // silver medal picture; scene value
  std::string kulta;           // gold medal picture; scene value
  int tracktype = 0;           // scenery set 0..3
  int paivaon = 0;             // daily variant (profile "paivaon")
  // The current room's name on track 9999: at start it is read from the room this device is in, and
  // gives the scenery set.
  std::string roomName;

  // ruskee, hopee or kulta for 1, 2 or 3 stars.
  const std::string& medalPicture(int stars) const override;

  void start() override;

  // Waiting routine: 0.1 s, then the rider's bike shows its fitted part stages.
  Routine osatviiveella();

  // The bike created by start (empty on track 9999 and on numbers of 1000 and above).
  GameObject* bike() const;

 private:
  GameObject* createAtCanvas(const std::string& path);
  Vec3 startPlace(Vec3 offset);
  MobileCarController* createBike();
  void setTrackAndTargets(MobileCarController* car);
  void seatAndTune(MobileCarController* car);
  void placeActor(const std::string& path, Vec3 fromStart, Name name);
  void createSceneryTrack();
  void onlineScenery();
  void applyScenery();

  Ref<GameObject> bike_;
};

}  // namespace mopo

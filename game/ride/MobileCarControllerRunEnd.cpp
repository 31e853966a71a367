// The end of a run: the finish, the crash and the daily result.
//
// Only what stops the ride is here so far: the run is over once (elossa cleared), the pedal input is
// dropped and the body is held still. Records of the wheelie in progress, stars, track advance, the
// result panel, the leaderboard hand-off and the banking of coins and odometer are still to come.
#include "engine/physics/Rigidbody2D.h"
#include "game/ride/MobileCarController.h"

namespace mopo {

namespace {

constexpr BodyConstraints2D kFrozen{true, true, true};

}  // namespace

void MobileCarController::finishRun() {
  elossa = 0;
  _input.x = 0;
  if (_rig) _rig->setConstraints(kFrozen);
}

void MobileCarController::crashRun() {
  elossa = 0;
  eturengasoliylhaal = 0;
  _input.x = 0;
  if (_rig) _rig->setConstraints(kFrozen);
}

void MobileCarController::dailyResult() {
  // The daily record, its board and the banking come with the result panel; the wheelie is banked
  // into mytimescore by the physics step meanwhile.
}

}  // namespace mopo

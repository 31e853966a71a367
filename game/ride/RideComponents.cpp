/*
 * Gathers the ride's component types into one list of pointers to their static type descriptors,
 * which every caller then shares.
 */
#include "game/ride/RideComponents.h"

#include "engine/core/TypeInfo.h"
#include "game/ride/Canister.h"
#include "game/ride/CarDieTrigger.h"
#include "game/ride/DirtSplatterEff.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/RecordKeeper.h"
#include "game/ride/RunTape.h"
#include "game/ride/coinlappu.h"
#include "game/ride/coinlappuonline.h"
#include "game/ride/kaasupolin.h"
#include "game/ride/kolikko.h"
#include "game/ride/nappikuva.h"
#include "game/ride/rengaskoskee.h"
#include "game/ride/sound1.h"
#include "game/ride/turbosound.h"

namespace mopo {

const std::vector<const TypeInfo*>& rideComponentTypes() {
  // Filled on the first call only; later calls return the same vector, so the reference stays
  // valid. A new ride component has to be added here, with its include, before code that walks the
  // list can see it.
  static const std::vector<const TypeInfo*> types = {
      &MobileCarController::staticType(),
      &kaasupolin::staticType(),
      &nappikuva::staticType(),
      &rengaskoskee::staticType(),
      &DirtSplatterEff::staticType(),
      &turbosound::staticType(),
      &sound1::staticType(),
      &kolikko::staticType(),
      &coinlappu::staticType(),
      &coinlappuonline::staticType(),
      &CarDieTrigger::staticType(),
      &Canister::staticType(),
      &RunTape::staticType(),
      &RecordKeeper::staticType(),
  };
  return types;
}

}  // namespace mopo

#include "scenes/ads/HouseAdCopy.h"

namespace mopo {

ads::HouseAdCreative houseAdCopy() {
  return {
      .title = "MOPO",
      .subtitle = "Wheelie your way to the top",
      // Each mode with a picture from the game's art.
      .tiles = {{"Daily track", "star"},
                {"Police chase", "bike"},
                {"Delivery run", "coin"},
                {"Online races", "flag_finish"}},
      .pitch = "180 tracks, 14 bikes, every stage open. Ride them all in the garage!",
  };
}

}  // namespace mopo

/*
 * Keeps a held flag that two operations set and clear, and a third turns into full throttle on the
 * bike.
 */
#include "game/ride/kaasupolin.h"

#include "engine/core/RefFields.h"
#include "game/ride/MobileCarController.h"

namespace mopo {

const TypeInfo& kaasupolin::staticType() {
  static const TypeInfo t =
      TypeBuilder<kaasupolin>("kaasupolin")
          .readonly("mopoa", [](const kaasupolin& k) { return Value(refName(k.mopoa)); })
          .field("kaasuon", &kaasupolin::kaasuon)
          .op("kaasua", &kaasupolin::kaasua)
          .op("kaasupois", &kaasupolin::kaasupois)
          .op("checkme", &kaasupolin::checkme)
          .build();
  return t;
}

void kaasupolin::kaasua() { kaasuon = 1; }

void kaasupolin::kaasupois() { kaasuon = 0; }

// Writes once per call and never writes zero, so clearing the flag does not itself release the
// throttle.
void kaasupolin::checkme() {
  if (kaasuon != 1 || !mopoa) return;
  if (auto* car = mopoa->getComponent<MobileCarController>()) car->_input.x = 1;
}

}  // namespace mopo

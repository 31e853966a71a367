/*
 * Turns a pedal's press and release into a picture change and a vertical input for the bike: 1 for
 * throttle, -1 for brake, 0 for none. The brake also reads the throttle pedal's held flag when it
 * is let go.
 */
#include "game/ride/nappikuva.h"

#include "engine/core/RefFields.h"
#include "engine/ui/Image.h"
#include "game/ride/MobileCarController.h"

namespace mopo {

const TypeInfo& nappikuva::staticType() {
  static const TypeInfo t =
      TypeBuilder<nappikuva>("nappikuva")
          .field("omakuva1", &nappikuva::omakuva1)
          .field("omakuvaiso", &nappikuva::omakuvaiso)
          .readonly("mina", [](const nappikuva& n) { return Value(refName(n.mina)); })
          .readonly("mopo", [](const nappikuva& n) { return Value(refName(n.mopo)); })
          .field("onkojarru", &nappikuva::onkojarru)
          .field("onkopohjassa", &nappikuva::onkopohjassa)
          .readonly("kaasunappi", [](const nappikuva& n) { return Value(refName(n.kaasunappi)); })
          .op("pohjassa", &nappikuva::pohjassa)
          .op("eipohjassa", &nappikuva::eipohjassa)
          .build();
  return t;
}

void nappikuva::pohjassa() {
  onkopohjassa = 1;
  if (mina) mina->setPicture(omakuvaiso);
  send(onkojarru == 1 ? -1 : 1);
}

// Only the brake looks at the other pedal: releasing the throttle sends 0 even while the brake is
// held.
void nappikuva::eipohjassa() {
  onkopohjassa = 0;
  if (mina) mina->setPicture(omakuva1);
  if (onkojarru != 1) {
    send(0);
    return;
  }
  // Letting go of the brake with the throttle still down goes straight back to full throttle.
  const nappikuva* throttle = kaasunappi ? kaasunappi->getComponent<nappikuva>() : nullptr;
  // Without a linked throttle pedal this sends 0.
  send(throttle && throttle->onkopohjassa == 1 ? 1 : 0);
}

// Without a bike the press still changes the picture and the flag.
void nappikuva::send(int input) {
  if (!mopo) return;
  if (auto* car = mopo->getComponent<MobileCarController>()) car->SetVerticalInput(input);
}

}  // namespace mopo

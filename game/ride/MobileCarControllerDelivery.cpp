// The delivery track's pieces of the bike's controller: arming the packet mode, a hard landing that
// throws a packet out (the rules are DeliveryRun's), and the crash after the fourth loss.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/ride/DeliveryRun.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/RideNames.h"

namespace mopo {
namespace {

const Name kPacketHolder(ridenames::pakettipohja2);

}  // namespace

Routine MobileCarController::otakohdemaahan() {
  co_await wait(0.2f);
  pakettiparent = scene().find(kPacketHolder);
  if (!pakettiparent) log::warning("delivery track has no pakettipohja2");
  co_await wait(1.f);
  ready = 1;
}

void MobileCarController::koskeenytrengas() {
  const PacketLanding landing = hardLanding({ready, tippuijuuri, tomahdykset});
  if (!landing.thrown) return;
  if (!throwFirstPacket(pakettiparent.get())) log::warning("no packet left in the barrow to throw out");
  // The fourth loss ends the run a second later.
  if (landing.lastLoss) gameObject().send(&MobileCarController::pakettikuolee);
}

Routine MobileCarController::pakettikuolee() {
  co_await wait(1.f);
  _isFliped = true;
}

}  // namespace mopo

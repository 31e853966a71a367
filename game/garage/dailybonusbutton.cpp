/*
 * Pays out one day of the bonus calendar. dailybonus arms the button by setting toimii to 1, which
 * makes fixedUpdate pulse it; clickmee then pays, updates the labels, starts the sound routine and
 * clears toimii. The balances live in the profile store, and the fields here only hold the result
 * of the last press.
 */
#include "game/garage/dailybonusbutton.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/fx/Animation.h"
#include "engine/ui/Text.h"
#include "game/garage/GarageNames.h"
#include "game/garage/Panels.h"
#include "game/garage/dailybonus.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"

namespace mopo {

namespace {
// Asked of "Main Camera" by name, not typed: the daily bonus tests put a probe there that hears them.
const Name kSoita1("soita1");
const Name kSoita2("soita2");
const Name kSoita3("soita3");
}  // namespace

const TypeInfo& dailybonusbutton::staticType() {
  static const TypeInfo t = TypeBuilder<dailybonusbutton>("dailybonusbutton")
                                .op("clickmee", &dailybonusbutton::clickmee)
                                .routine("soitacoinssit", &dailybonusbutton::soitacoinssit)
                                .field("newcoins", &dailybonusbutton::newcoins)
                                .field("newcoins2", &dailybonusbutton::newcoins2)
                                .field("coins", &dailybonusbutton::coins)
                                .field("coins2", &dailybonusbutton::coins2)
                                .field("toimii", &dailybonusbutton::toimii)
                                .build();
  return t;
}

void dailybonusbutton::start() {
  profile_ = engine().services().get<ProfileStore>();
  if (!profile_) log::warning("dailybonusbutton on " + gameObject().name() + " has no profile store");
  Scene& s = scene();
  menu_ = s.find(garagenames::dailybonusmenu);
  GameObject* coinsObject = s.find(garagenames::coins);
  GameObject* coins2Object = s.find(garagenames::coins2);
  coinsLabel_ = coinsObject ? coinsObject->getComponentInChildren<ui::Text>() : nullptr;
  coins2Label_ = coins2Object ? coins2Object->getComponentInChildren<ui::Text>() : nullptr;
  // The animation must sit on the "coins" object itself, while the label may be on a child. It is
  // optional, so the warning below leaves it out.
  coinsAnimation_ = coinsObject ? coinsObject->getComponent<Animation>() : nullptr;
  mainCamera_ = s.find(garagenames::MainCamera);
  if (!menu_ || !coinsLabel_ || !coins2Label_ || !mainCamera_)
    log::warning("dailybonusbutton on " + gameObject().name() +
                 " misses one of \"dailybonusmenu\", \"coins\", \"coins2\", \"Main Camera\"");
}

void dailybonusbutton::clickmee() {
  if (!profile_) return;
  // 1. The calendar closes.
  if (menu_) hidePanel(*menu_);
  // 2. The new balances.
  coins = profile_->getInt(keys::coins) + newcoins;
  // Both balances are read from the store at the press, so coins gained since the garage opened
  // are kept in the sum.
  coins2 = profile_->getInt(keys::coins2) + newcoins2;
  // 3-4. The labels show them at once, and the coin counter jumps.
  if (coinsLabel_) coinsLabel_->text = coinLabel(coins);
  if (coins2Label_) coins2Label_->text = std::to_string(coins2);
  if (coinsAnimation_) coinsAnimation_->play();
  // 5. The coin sounds.
  startRoutine(soitacoinssit());
  // 6. Paid.
  profile_->setInt(keys::coins, coins);
  profile_->setInt(keys::coins2, coins2);
  // 7. It stops pulsing but stays pressable.
  toimii = 0;
}

// The sounds go out 0.1, 0.3 and 0.5 s after the press. Hiding the calendar only moves it, so
// components on it keep running meanwhile.
Routine dailybonusbutton::soitacoinssit() {
  co_await wait(0.1f);
  if (mainCamera_) mainCamera_->send(kSoita1);
  co_await wait(0.2f);
  if (mainCamera_) mainCamera_->send(kSoita2);
  co_await wait(0.2f);
  if (mainCamera_) mainCamera_->send(kSoita3);
}

void dailybonusbutton::fixedUpdate() {
  if (toimii != 1) return;
  // A triangle wave of game time: 0 up to 0.4 and back every 0.8 / 0.3 s.
  const float t = static_cast<float>(time().time);
  // At t = 0 the inner difference is 0.4, so p = 0 and the scale is 1. At t = 1 it is 0.1, giving
  // 1.3; the peak of 1.4 comes at t = 4/3, and t = 2 is back down to 1.2.
  const float p = 0.4f - std::fabs(std::fmod(0.3f * t, 0.8f) - 0.4f);
  const float s = 1.f + p;
  gameObject().setLocalScale({s, s, 0});
}

}  // namespace mopo

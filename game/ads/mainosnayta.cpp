/*
 * Links one rewarded advert to the player's coin balance. start() finds the profile, the coin
 * label and the advert service, then creates and loads the advert and attaches the reward handler.
 * naytareww() shows it, and the earned-reward event runs through HandleUserEarnedReward() to
 * annapalkka(), which updates the stored balance and the label. Missing services or a missing
 * label turn off only the steps that need them.
 */
#include "game/ads/mainosnayta.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/ads/AdSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Text.h"
#include "game/garage/GarageNames.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"

namespace mopo {

namespace {
constexpr int kReward = 20000;
}  // namespace

const TypeInfo& mainosnayta::staticType() {
  static const TypeInfo t =
      TypeBuilder<mainosnayta>("mainosnayta")
          .op("naytareww", &mainosnayta::naytareww)
          .op("annapalkka", &mainosnayta::annapalkka)
          .readonly("rewardedAd",
                    [](const mainosnayta& m) {
                      // Empty means no advert was created, which differs from one that exists but
                      // is not loaded.
                      if (!m.rewardedAd) return Value{std::string()};
                      return Value{std::string(m.rewardedAd->isLoaded() ? "loaded" : "not loaded")};
                    })
          .field("adUnitId2", &mainosnayta::adUnitId2)
          .field("coins", &mainosnayta::coins)
          .build();
  return t;
}

void mainosnayta::start() {
  Services& services = engine().services();
  profile_ = services.get<ProfileStore>();
  GameObject* label = scene().find(garagenames::coins);
  coinsLabel_ = label ? label->getComponent<ui::Text>() : nullptr;
  if (!coinsLabel_) log::warning("mainosnayta: no coin label \"coins\"");

  if (adUnitId2.empty()) {
    const auto* settings = services.get<ads::AdSettings>();
    // An id already set on the component wins; next comes the configured one, then the default of
    // AdSettings.
    adUnitId2 = settings ? settings->rewardedUnitId : ads::AdSettings{}.rewardedUnitId;
  }
  auto* service = services.get<ads::AdService>();
  if (!service) {
    log::warning("mainosnayta: no advertising service");
    // rewardedAd stays null here, and naytareww() then does nothing.
    return;
  }
  rewardedAd = service->createRewardedAd(adUnitId2);
  rewardedAd->load(ads::AdRequest{});
  // The advert belongs to this component, so the handler goes with it.
  rewardedAd->onUserEarnedReward(
      [this](ads::RewardedAd& sender, const ads::Reward& args) { HandleUserEarnedReward(sender, args); });
}

void mainosnayta::naytareww() {
  if (rewardedAd && rewardedAd->isLoaded()) rewardedAd->show();
}

// The amount paid is kReward, whatever the advert's own reward says.
void mainosnayta::HandleUserEarnedReward(ads::RewardedAd&, const ads::Reward&) { annapalkka(); }

void mainosnayta::annapalkka() {
  log::info("antoipalkan");
  if (!profile_) return;
  // Held at the largest balance instead of wrapping round to a negative one.
  std::int64_t sum = static_cast<std::int64_t>(profile_->getInt(keys::coins)) + kReward;
  // The sum is 64-bit, so it can pass the int limit before being cut: 2147480000 + 20000 =
  // 2147500000 is stored as 2147483647.
  coins = static_cast<int>(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
  profile_->setInt(keys::coins, coins);
  if (ui::Text* label = coinsLabel_.get()) label->text = std::to_string(coins);
}

}  // namespace mopo

#pragma once
// The rewarded advert: made and loaded once each time its scene starts, shown on request, and worth
// 20000 coins when the player has watched it to the end. After one showing it stays unloaded until the
// scene is loaded anew, so one advert pays at most once per scene.
#include <memory>
#include <string>

#include "engine/ads/AdService.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

class ProfileStore;
namespace ui {
class Text;
}

class mainosnayta : public Component {
  MOPO_COMPONENT(mainosnayta)
 public:
  std::unique_ptr<ads::RewardedAd> rewardedAd;
  // The rewarded unit; empty takes the configured one (ads::AdSettings in the services).
  std::string adUnitId2;
  int coins = 0;  // the balance after the last reward

  void start() override;
  void naytareww();
  void HandleUserEarnedReward(ads::RewardedAd& sender, const ads::Reward& args);
  void annapalkka();

 private:
  ProfileStore* profile_ = nullptr;
  Ref<ui::Text> coinsLabel_;
};

}  // namespace mopo

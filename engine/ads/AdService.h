#pragma once
// The advertising service as the game sees it: initialise once, make a rewarded advert for a unit id,
// load it, ask whether it has loaded, show it, and hear when the player has earned its reward.
//
// Everything is asynchronous in the way a real network provider is: initialise and load complete later,
// and every callback (initialise done, reward earned) runs on the main thread in the engine's input
// phase. A rewarded advert shows once per load: after show() it reads as not loaded until loaded again.
// Dropping a RewardedAd drops its handlers with it, so a handler may safely capture its owner.
#include <functional>
#include <memory>
#include <string>

namespace mopo::ads {

// What a load asks for. The game asks for plain adverts, so there is no targeting to carry.
struct AdRequest {};

// The reward the provider says the advert is worth; the game decides what it really pays.
struct Reward {
  std::string type;
  double amount = 0;
};

class RewardedAd {
 public:
  using RewardHandler = std::function<void(RewardedAd& sender, const Reward& reward)>;

  virtual ~RewardedAd() = default;

  virtual const std::string& unitId() const = 0;
  // Starts loading; a second load while loading or loaded does nothing.
  virtual void load(const AdRequest& request) = 0;
  virtual bool isLoaded() const = 0;
  // Shows the loaded advert; does nothing (one warning) when it has not loaded.
  virtual void show() = 0;
  // Runs once per watched advert, when the player has earned the reward.
  virtual void onUserEarnedReward(RewardHandler handler) = 0;
};

class AdService {
 public:
  virtual ~AdService() = default;

  // Gets the provider ready; `done` (may be empty) runs once that has happened.
  virtual void initialize(std::function<void()> done) = 0;
  virtual bool initialized() const = 0;
  virtual std::unique_ptr<RewardedAd> createRewardedAd(const std::string& unitId) = 0;
};

}  // namespace mopo::ads

#pragma once
// The built-in advert provider: house adverts made with the engine's UI, showing copy the game gives it.
//
// - initialize completes in the next input phase.
// - load completes loadDelay seconds later; a rewarded advert with an empty unit id never loads.
// - show covers the screen with the advert on a canvas of its own above every other one: a title, a
//   line under it, up to four tiles of a picture and a caption, a pitch, a countdown bar and a close
//   button: the creative named in the config, registered by the game (addCreative). The backdrop takes
//   every tap, so nothing underneath can be pressed while it is up.
// - the reward event comes once the countdown has run out, with the advert still on screen; closing it
//   before then earns nothing. A scene change or dropping the advert takes it down without a reward.
//
// Both the load delay and the countdown run on the engine's unscaled clock (the sum of real frame
// durations): an advert is not game content, so a frozen game (time scale 0) must not stall it, and
// headless runs, which choose their frame durations, still repeat exactly.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ads/AdService.h"
#include "engine/core/Ref.h"

namespace mopo {
class Engine;
class GameObject;
class Scene;
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace mopo

namespace mopo::ads {

struct HouseAdConfig {
  float loadDelay = 1.5f;    // seconds from load() to loaded
  float countdown = 5.f;     // seconds the advert must stay open to earn its reward
  int canvasOrder = 20000;   // above the game's canvases, below the debug overlay
  std::string creative = "house";  // the copy shown; an unregistered name shows the bare card (one warning)
};

// The copy of one house advert. Tile pictures the scene's art lacks are left out, captions stay.
struct HouseAdCreative {
  struct Tile {
    std::string caption;
    std::string picture;
  };
  std::string title;
  std::string subtitle;
  std::vector<Tile> tiles;  // left to right; the card has room for four
  std::string pitch;
};

class HouseAdProvider : public AdService {
 public:
  // Runs in the engine's input hooks. It may go before the engine: its hook then does nothing.
  explicit HouseAdProvider(Engine& engine, HouseAdConfig config = {});
  ~HouseAdProvider() override;
  HouseAdProvider(const HouseAdProvider&) = delete;
  HouseAdProvider& operator=(const HouseAdProvider&) = delete;

  void initialize(std::function<void()> done) override;
  bool initialized() const override { return initialized_; }
  std::unique_ptr<RewardedAd> createRewardedAd(const std::string& unitId) override;

  const HouseAdConfig& config() const { return config_; }
  // Registers (or replaces) the copy shown under a name.
  void addCreative(std::string name, HouseAdCreative creative) {
    creatives_[std::move(name)] = std::move(creative);
  }

  // The advert on screen, for the game's tests and tools.
  bool showing() const;
  // Seconds of the countdown still to run; 0 when nothing shows or the reward is earned.
  float secondsLeft() const;
  GameObject* overlay() const { return overlay_.get(); }
  GameObject* closeButton() const { return close_.get(); }
  // What the close button does: takes the advert down, earned or not.
  void close();

 private:
  struct AdState;
  class HouseRewardedAd;

  void tick();
  double now() const;
  void startLoad(const std::shared_ptr<AdState>& ad);
  void show(const std::shared_ptr<AdState>& ad);
  void buildOverlay(Scene& scene);
  void refreshCountdown();
  void endShow();

  Engine& engine_;
  HouseAdConfig config_;
  std::unordered_map<std::string, HouseAdCreative> creatives_;  // looked up once per advert shown
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  bool initialized_ = false;
  bool initializing_ = false;
  std::vector<std::function<void()>> initDone_;
  std::vector<std::weak_ptr<AdState>> loading_;

  // The advert on screen.
  std::weak_ptr<AdState> shown_;
  bool showing_ = false;
  bool earned_ = false;
  double shownAt_ = 0;
  int shownSeconds_ = -1;  // the whole seconds the countdown label shows
  Ref<GameObject> overlay_;
  Ref<GameObject> close_;
  Ref<ui::Text> countdownText_;
  Ref<ui::Image> countdownBar_;
};

}  // namespace mopo::ads

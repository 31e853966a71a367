/*
 * Runs rewarded adverts as a small state machine. The advert object and the provider share one
 * AdState, which goes from Idle through Loading and Loaded to Shown, and a later load() starts it
 * round again from Shown. The advert object only asks; the provider's tick() finishes loads, runs
 * the countdown and calls the reward handlers. The provider refers to adverts by weak pointer, so
 * dropping the advert object ends its load or its show. At most one advert is on screen; its
 * fields are set in show() and cleared together in endShow().
 */
#include "engine/ads/HouseAds.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Anchor.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"

namespace mopo::ads {

// ---- the advert's state, shared by the advert object and the provider --------------------------------

struct HouseAdProvider::AdState {
  // Shown outlasts the overlay: nothing puts an advert back to Idle, so after closing it must be
  // loaded again before show() accepts it.
  enum class Status { Idle, Loading, Loaded, Shown };
  std::string unitId;
  Status status = Status::Idle;
  double readyAt = 0;
  std::vector<RewardedAd::RewardHandler> rewardHandlers;
  RewardedAd* owner = nullptr;  // the state lives exactly as long as its owner
};

// The handle the game holds. It may outlive the provider, so load() and show() reach the provider
// through provider() and give up when that returns null.
class HouseAdProvider::HouseRewardedAd : public RewardedAd {
 public:
  HouseRewardedAd(HouseAdProvider& provider, std::string unitId)
      : provider_(&provider), alive_(provider.alive_), state_(std::make_shared<AdState>()) {
    state_->unitId = std::move(unitId);
    state_->owner = this;
  }

  const std::string& unitId() const override { return state_->unitId; }

  void load(const AdRequest&) override {
    // A load that is running or finished is left alone, so repeated calls neither restart the
    // delay nor queue the advert twice.
    if (state_->status != AdState::Status::Idle && state_->status != AdState::Status::Shown) return;
    if (HouseAdProvider* p = provider()) p->startLoad(state_);
  }

  bool isLoaded() const override { return state_->status == AdState::Status::Loaded; }

  void show() override {
    if (!isLoaded()) {
      log::warning("advert " + state_->unitId + " is not loaded; nothing to show");
      return;
    }
    if (HouseAdProvider* p = provider()) p->show(state_);
  }

  void onUserEarnedReward(RewardHandler handler) override { state_->rewardHandlers.push_back(std::move(handler)); }

 private:
  // The raw pointer is valid only while the provider's alive flag exists, hence this check before
  // each use.
  HouseAdProvider* provider() const {
    if (alive_.expired()) {
      log::warning("advert " + state_->unitId + ": the advert provider is gone");
      return nullptr;
    }
    return provider_;
  }

  HouseAdProvider* provider_;
  std::weak_ptr<bool> alive_;
  std::shared_ptr<AdState> state_;
};

// ---- the provider ------------------------------------------------------------------------------------

HouseAdProvider::HouseAdProvider(Engine& engine, HouseAdConfig config) : engine_(engine), config_(config) {
  // The hook can outlast the provider, so it captures a weak copy of the alive flag beside this
  // and looks at the flag before touching any member.
  std::weak_ptr<bool> alive = alive_;
  engine_.addInputHook([this, alive] {
    if (!alive.expired()) tick();
  });
}

HouseAdProvider::~HouseAdProvider() {
  // Dropped first, so the hook, the close button and surviving adverts already see the provider as
  // gone while the overlay is destroyed.
  alive_.reset();
  if (GameObject* o = overlay_.get()) o->destroy();
}

double HouseAdProvider::now() const { return engine_.time().unscaledTime; }

void HouseAdProvider::initialize(std::function<void()> done) {
  // Callbacks are queued and not called from here, so they run in the next tick() even when the
  // provider is already initialised.
  if (done) initDone_.push_back(std::move(done));
  initializing_ = true;
}

std::unique_ptr<RewardedAd> HouseAdProvider::createRewardedAd(const std::string& unitId) {
  return std::make_unique<HouseRewardedAd>(*this, unitId);
}

void HouseAdProvider::startLoad(const std::shared_ptr<AdState>& ad) {
  if (ad->unitId.empty()) {
    log::warning("rewarded advert without a unit id: it cannot load");
    return;
  }
  ad->status = AdState::Status::Loading;
  // With the default delay of 1.5 s, a load asked for at clock 10.0 completes in the first tick at
  // or after 11.5.
  ad->readyAt = now() + config_.loadDelay;
  loading_.push_back(ad);
}

bool HouseAdProvider::showing() const { return showing_; }

float HouseAdProvider::secondsLeft() const {
  if (!showing_ || earned_) return 0.f;
  // Shown at 20.0 with a countdown of 5, the result at 22.3 is 2.7; a frame that runs past the end
  // gives 0, not a negative number.
  return std::max(0.f, config_.countdown - static_cast<float>(now() - shownAt_));
}

// The frame's input phase: finished initialisation and loads, then the advert on screen.
void HouseAdProvider::tick() {
  if (initializing_) {
    initializing_ = false;
    initialized_ = true;
    // Moved out before the calls, so a callback that calls initialize() queues for the next tick
    // instead of growing the list being walked.
    auto done = std::move(initDone_);
    initDone_.clear();
    for (auto& d : done) d();
  }

  const double t = now();
  std::vector<std::shared_ptr<AdState>> ready;
  // Returning true drops the entry: its advert is gone, is no longer Loading, or has reached its
  // time. Only the last kind goes into ready and becomes Loaded below.
  std::erase_if(loading_, [&](const std::weak_ptr<AdState>& w) {
    auto ad = w.lock();
    if (!ad || ad->status != AdState::Status::Loading) return true;
    if (t < ad->readyAt) return false;
    ready.push_back(ad);
    return true;
  });
  for (auto& ad : ready) ad->status = AdState::Status::Loaded;

  if (!showing_) return;
  std::shared_ptr<AdState> ad = shown_.lock();
  // The advert object was dropped or the scene that held the overlay was replaced: no reward.
  if (!ad || !overlay_) {
    endShow();
    return;
  }
  if (!earned_ && t - shownAt_ >= config_.countdown) {
    // Set before the handlers run, so the reward is given once per show and a handler that asks
    // for secondsLeft() gets 0. The overlay stays up until it is closed.
    earned_ = true;
    refreshCountdown();
    // Handlers may drop the advert; the local copies keep what is being called alive.
    auto handlers = ad->rewardHandlers;
    const Reward reward{"house", 1};
    for (auto& h : handlers) h(*ad->owner, reward);
    // The display was refreshed above, and a handler may have closed the show by now.
    return;
  }
  refreshCountdown();
}

void HouseAdProvider::show(const std::shared_ptr<AdState>& ad) {
  // Both refusals come before any state changes, so the advert stays Loaded and show() can be
  // tried again.
  if (showing_) {
    log::warning("advert " + ad->unitId + ": another advert is on screen");
    return;
  }
  Scene* scene = engine_.scene();
  if (!scene) {
    log::warning("advert " + ad->unitId + ": no scene to show it in");
    return;
  }
  ad->status = AdState::Status::Shown;
  shown_ = ad;
  showing_ = true;
  earned_ = false;
  shownAt_ = now();
  // The countdown never yields -1, so the first refresh sees a change and writes the label.
  shownSeconds_ = -1;
  buildOverlay(*scene);
  // Must follow both the state above and buildOverlay(): without showing_ the time left would read
  // 0 and the label would announce the reward, and without the overlay there is nothing to write
  // to.
  refreshCountdown();
}

void HouseAdProvider::close() {
  if (!showing_) return;
  endShow();
}

// Shared by close() and tick(). The overlay may already be gone with its scene, so it is destroyed
// only if still there. The advert's status is not touched.
void HouseAdProvider::endShow() {
  if (GameObject* o = overlay_.get()) o->destroy();
  overlay_ = nullptr;
  close_ = nullptr;
  countdownText_ = nullptr;
  countdownBar_ = nullptr;
  shown_.reset();
  showing_ = false;
  earned_ = false;
}

void HouseAdProvider::refreshCountdown() {
  if (ui::Image* bar = countdownBar_.get()) {
    // With 2 s left of 5 the bar is filled to 1 - 2/5 = 0.6. A countdown of zero counts as done,
    // which also avoids dividing by it.
    float done = config_.countdown > 0 ? 1.f - secondsLeft() / config_.countdown : 1.f;
    bar->setFillAmount(earned_ ? 1.f : done);
  }
  ui::Text* label = countdownText_.get();
  if (!label) return;
  // Rounded up, so 4.2 s left reads as 5 and 0 appears only when the time is up. The text is
  // rebuilt only when this whole number changes, while the bar moves each tick.
  int seconds = earned_ ? 0 : static_cast<int>(std::ceil(secondsLeft()));
  if (seconds == shownSeconds_) return;
  shownSeconds_ = seconds;
  if (earned_ || seconds <= 0)
    label->text = "Reward earned! Close to collect";
  else
    label->text = "Reward in " + std::to_string(seconds) + " s";
}

// ---- the advert's look -------------------------------------------------------------------------------

namespace {

constexpr Color kBackdrop = Color::rgb(0x0A1128, 0.96f);
constexpr Color kCard = Color::rgb(0x1C3A70);
constexpr Color kTile = Color::rgb(0x2A5298);
constexpr Color kGold = Color::rgb(0xFFC531);
constexpr Color kInk = Color::rgb(0x1B1B2F);
constexpr Color kSoft = Color::rgb(0xDCE6FF);

GameObject& node(GameObject& parent, std::string name, Vec3 position) {
  GameObject& o = parent.scene().createObject(std::move(name), &parent);
  o.setLocalPosition(position);
  return o;
}

ui::Image& box(GameObject& parent, std::string name, Vec2 size, Vec3 position, Color color, float radius) {
  auto& image = node(parent, std::move(name), position).addComponent<ui::Image>();
  image.size = size;
  image.color = color;
  image.cornerRadius = radius;
  image.pictureOptional = true;
  return image;
}

ui::Text& label(GameObject& parent, std::string name, std::string text, Vec2 size, Vec3 position, float fontSize,
                Color color, bool bold = false) {
  auto& t = node(parent, std::move(name), position).addComponent<ui::Text>(std::move(text), fontSize);
  t.size = size;
  t.color = color;
  t.bold = bold;
  return t;
}

}  // namespace

void HouseAdProvider::buildOverlay(Scene& scene) {
  // Stands in for a creative that is not registered: its texts and tile list are empty, leaving
  // the tag, the bar, the countdown and the close button.
  static const HouseAdCreative kBare;
  const auto found = creatives_.find(config_.creative);
  if (found == creatives_.end())
    log::warning("house advert " + config_.creative + " is not registered; showing a bare card");
  // Refers into creatives_ without copying, so nothing in this method may add or replace a
  // creative.
  const HouseAdCreative& copy = found == creatives_.end() ? kBare : found->second;

  GameObject& root = ui::makeCanvas(scene, "houseadvert", config_.canvasOrder);
  overlay_ = &root;

  // Far larger than any window shows: covers the screen at every aspect and takes every tap.
  box(root, "houseadvert-backdrop", {8000, 8000}, {}, kBackdrop, 0);

  ui::Image& cardImage = box(root, "houseadvert-card", {1060, 620}, {}, kCard, 28);
  cardImage.lip = Color::rgb(0x0E2148);
  cardImage.lipDepth = 10;
  GameObject& card = cardImage.gameObject();
  ui::fitToScreen(card, {1100, 660});  // the whole card, its close button too, on an upright screen

  ui::Image& tag = box(card, "houseadvert-tag", {70, 36}, {-470, 270, 0}, kGold, 8);
  label(tag.gameObject(), "houseadvert-tagtext", "AD", {70, 36}, {}, 22, kInk, true);

  ui::Text& title = label(card, "houseadvert-title", copy.title, {900, 120}, {0, 205, 0}, 104, kGold, true);
  title.outline = true;
  label(card, "houseadvert-subtitle", copy.subtitle, {900, 50}, {0, 130, 0}, 36, kSoft, true);

  // Centres 252 apart leave a gap of 24 between tiles 228 wide, and the row reaches 378 + 114 =
  // 492 of the card's half width of 530.
  const float tileX[] = {-378, -126, 126, 378};
  // Extra tiles are ignored: six give the first four. Two fill the left two places, and the row is
  // not centred again.
  const int tiles = static_cast<int>(std::min<std::size_t>(copy.tiles.size(), std::size(tileX)));
  for (int i = 0; i < tiles; ++i) {
    const HouseAdCreative::Tile& mode = copy.tiles[static_cast<std::size_t>(i)];
    ui::Image& tile = box(card, std::string("houseadvert-mode") + std::to_string(i + 1), {228, 172},
                          {tileX[i], 0, 0}, kTile, 20);
    if (ui::hasPicture(scene, mode.picture)) {
      ui::Image& art = box(tile.gameObject(), "houseadvert-modeart", {150, 92}, {0, 26, 0}, {1, 1, 1, 1}, 0);
      art.picture = mode.picture;
      art.preserveAspect = true;
    }
    label(tile.gameObject(), "houseadvert-modename", mode.caption, {220, 40}, {0, -56, 0}, 28, {1, 1, 1, 1},
          true);
  }

  label(card, "houseadvert-pitch", copy.pitch, {980, 50}, {0, -128, 0}, 28, kSoft);

  box(card, "houseadvert-barback", {620, 20}, {0, -190, 0}, Color::rgb(0xFFFFFF, 0.18f), 10);
  ui::Image& bar = box(card, "houseadvert-bar", {620, 20}, {0, -190, 0}, kGold, 10);
  bar.fillAmount = 0;
  countdownBar_ = &bar;
  countdownText_ = &label(card, "houseadvert-countdown", "", {700, 44}, {0, -238, 0}, 30, {1, 1, 1, 1}, true);

  GameObject& closeButton = ui::makeButton(card, "houseadvert-close", "Close", {160, 58}, {418, 262, 0});
  // The button lives in the scene, not in the provider, so its handler checks the same flag as the
  // input hook.
  std::weak_ptr<bool> alive = alive_;
  closeButton.getComponent<ui::Button>()->onClick.listen([this, alive](const Arg&) {
    if (!alive.expired()) close();
  });
  close_ = &closeButton;
}

}  // namespace mopo::ads

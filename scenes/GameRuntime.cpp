#include "scenes/GameRuntime.h"

#include <charconv>
#include <filesystem>

#include "engine/core/Log.h"
#include "game/garage/FPSDisplay.h"
#include "scenes/Assets.h"
#include "scenes/Scenes.h"
#include "scenes/ads/HouseAdCopy.h"
#include "scenes/sounds/GameSounds.h"

namespace mopo {

GameRuntime::GameRuntime(RuntimeConfig config)
    : profile_(config.profilePath.empty() ? ProfileStore::openInMemory() : ProfileStore::open(config.profilePath)),
      audio_(audio::createAudioDevice(config.headless ? audio::AudioBackend::Headless : audio::AudioBackend::Default)),
      clips_(std::make_unique<audio::ClipLibrary>(
          sounds::gameClips(),
          config.backgroundMusic ? audio::MusicSynthesis::Background : audio::MusicSynthesis::OnFirstUse)),
      engine_(EngineConfig{config.seed}) {
  art_.loadFolder(artFolder());
  pictureSource_ = std::make_unique<ArtPictures>(art_, config.pictureCache);

  Services& s = engine_.services();
  s.provide(profile_.get());
  s.provide(audio_.get());
  s.provide(clips_.get());
  s.provide(pictureSource_.get());
  s.provide(&art_);  // scenes that draw generated pictures (track terrain) add them here
  input_ = std::make_unique<Input>();
  input_->attach(engine_);
  uiInput_ = std::make_unique<ui::UiInput>(engine_);

  s.provide<DeviceClock>(&clock_);
  adSettings_ = ads::resolveAdSettings(config.adUnit);
  s.provide(&adSettings_);
  ads_ = std::make_unique<ads::HouseAdProvider>(engine_);
  ads_->addCreative(ads_->config().creative, houseAdCopy());
  s.provide<ads::AdService>(ads_.get());
  dateSource_ = DateSourceConfig::fromEnvironment();
  if (config.dateUrl) dateSource_.url = *config.dateUrl;
  // With a back-end and no date address of its own, the back-end's Date header gives the day.
  else if (config.backendUrl && dateSource_.url == DateSourceConfig::defaultUrl) dateSource_.url = *config.backendUrl;
  s.provide(&dateSource_);
  developer_ = config.developer;
  s.provide(&developer_);
  if (config.backendUrl) {
    backend_ = std::make_unique<net::BackendClient>(engine_, *config.backendUrl);
    backend_->setTitle(config.title);
    s.provide(backend_.get());
  }
  rooms_ = std::make_unique<net::rooms::RoomNetwork>(engine_, config.rooms);
  s.provide(rooms_.get());
  if (profile_->persistent()) {
    bestRuns_ = std::make_unique<BestRuns>(BestRuns::folderFor(profile_->path()));
    s.provide(bestRuns_.get());
    // Beside them, the runs that set records, for the back-end client to send, and the boards' ghosts.
    recordTapes_ = std::make_unique<RecordTapes>(bestRuns_->folder());
    s.provide(recordTapes_.get());
    s.provide<RecordReplays>(recordTapes_.get());
  }
  if (config.network) {
    http_ = std::make_unique<net::HttpGet>(engine_);
    s.provide(http_.get());
  }

  // Sounds follow game time; the profile is made durable once a frame. End-of-frame hooks run before
  // the frame is drawn, so from the second one on the first frame has been drawn: the tunes it does
  // not play are made from then on.
  engine_.addEndOfFrameHook([this, tunesStarted = false]() mutable {
    audio_->update(engine_.time().time);
    profile_->commitFrame();
    if (!tunesStarted && engine_.time().frameCount >= 1) {
      clips_->startTunes();
      tunesStarted = true;
    }
  });
  if (config.showFrameTime) {
    // Added after each scene's own builder, so it lies over whatever UI that scene has.
    engine_.addSceneBuiltHook([](Scene& scene) { scene.createObject("FPSDisplay").addComponent<FPSDisplay>(); });
  }
  registerScenes(engine_);
  raceRejoin_ = std::make_unique<online::RaceRejoin>(engine_, *rooms_, *profile_, clock_);
  raceRejoin_->start();
}

GameRuntime::~GameRuntime() {
  raceRejoin_.reset();
  // The scene's sources and handlers go before the services they use.
  engine_.unloadScene();
  profile_->save();
}

bool GameRuntime::loadScene(const std::string& indexOrName) {
  if (auto index = engine_.sceneIndex(indexOrName)) return engine_.loadSceneNow(*index);
  int n = 0;
  auto [p, ec] = std::from_chars(indexOrName.data(), indexOrName.data() + indexOrName.size(), n);
  if (ec == std::errc() && p == indexOrName.data() + indexOrName.size()) return engine_.loadSceneNow(n);
  log::error("no scene " + indexOrName);
  return false;
}

void GameRuntime::frames(int count, float dt) {
  for (int i = 0; i < count && !engine_.quitRequested(); ++i) engine_.frame(dt);
}

}  // namespace mopo

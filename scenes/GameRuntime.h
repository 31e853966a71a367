#pragma once
// Everything a running game is made of, wired once: the engine, the profile store, the art, the sounds,
// keyboard and pointer input, and the scenes. The app and the tests build the game through this, so
// tests run the same pieces a player does.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/ads/AdSettings.h"
#include "engine/ads/HouseAds.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/net/HttpGet.h"
#include "engine/net/backend/BackendClient.h"
#include "engine/net/rooms/RoomNetwork.h"
#include "engine/platform/DeviceClock.h"
#include "engine/render/ArtPictures.h"
#include "engine/render/vector/PictureLibrary.h"
#include "engine/ui/UiInput.h"
#include "game/garage/DateSourceConfig.h"
#include "game/online/RaceRejoin.h"
#include "game/profile/ProfileStore.h"
#include "game/ride/BestRuns.h"
#include "game/ride/RecordTapes.h"
#include "scenes/DeveloperSettings.h"

namespace mopo {

struct RuntimeConfig {
  bool headless = true;           // null audio; no window is opened by the runtime itself
  std::string profilePath;        // empty: an in-memory store (tests); the app passes a real path
  std::uint64_t seed = 1;
  bool backgroundMusic = false;   // synthesise the tunes on a worker thread at start
  std::string pictureCache;       // folder of rasterised pictures kept between runs; empty: none
  // Web requests answer in real time, so runs that must repeat exactly (headless, tests) leave them off.
  bool network = false;
  bool showFrameTime = false;     // --fps: the frame-time read-out over every scene's UI
  std::optional<std::string> adUnit;   // --ad-unit, else $MOPO_AD_UNIT, else the house unit
  std::optional<std::string> dateUrl;  // --date-url, else $MOPO_DATE_URL, else the back-end's address
  DeveloperSettings developer;         // --dev
  // The back-end the boards, records and cloud data go to; none: no back-end client at all.
  std::optional<std::string> backendUrl;
  std::string title = "mopo";
  // The room service of online play (--rooms, or the one the app starts inside itself); port 0: none,
  // and connecting fails at once.
  net::rooms::RoomClientSettings rooms;
};

class GameRuntime {
 public:
  explicit GameRuntime(RuntimeConfig config = {});
  ~GameRuntime();
  GameRuntime(const GameRuntime&) = delete;
  GameRuntime& operator=(const GameRuntime&) = delete;

  Engine& engine() { return engine_; }
  ProfileStore& profile() { return *profile_; }
  audio::AudioDevice& audio() { return *audio_; }
  audio::ClipLibrary& clips() { return *clips_; }
  Input& input() { return *input_; }
  ui::UiInput& uiInput() { return *uiInput_; }
  PictureSource& pictures() { return *pictureSource_; }
  vector::PictureLibrary& art() { return art_; }
  SystemClock& clock() { return clock_; }
  ads::HouseAdProvider& adverts() { return *ads_; }
  // The best runs beside the profile file; null with a profile in memory.
  BestRuns* bestRuns() { return bestRuns_.get(); }
  // Null when the runtime was built without a back-end address.
  net::BackendClient* backend() { return backend_.get(); }
  // The room session; also in the engine's services for every scene.
  net::rooms::RoomNetwork& rooms() { return *rooms_; }
  // Started with the runtime: a game killed mid-race comes back to it from the profile's seat.
  online::RaceRejoin& raceRejoin() { return *raceRejoin_; }

  // Loads a scene by index or name at once; false (and an error line) when there is none.
  bool loadScene(const std::string& indexOrName);
  // Runs frames of a fixed duration (headless and scripted runs).
  void frames(int count, float dt = 1.f / 60.f);

 private:
  std::unique_ptr<ProfileStore> profile_;
  vector::PictureLibrary art_;
  std::unique_ptr<PictureSource> pictureSource_;
  std::unique_ptr<audio::AudioDevice> audio_;
  std::unique_ptr<audio::ClipLibrary> clips_;
  Engine engine_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<ui::UiInput> uiInput_;
  SystemClock clock_;
  ads::AdSettings adSettings_;
  DateSourceConfig dateSource_;
  DeveloperSettings developer_;
  std::unique_ptr<ads::HouseAdProvider> ads_;
  std::unique_ptr<net::HttpGet> http_;
  std::unique_ptr<net::BackendClient> backend_;
  std::unique_ptr<net::rooms::RoomNetwork> rooms_;
  std::unique_ptr<BestRuns> bestRuns_;
  std::unique_ptr<RecordTapes> recordTapes_;
  std::unique_ptr<online::RaceRejoin> raceRejoin_;
};

}  // namespace mopo

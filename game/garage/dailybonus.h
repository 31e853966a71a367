#pragma once
// The garage's start-up on "Main Camera": the coin labels, the default name of a first-time player, the
// weekday (from a web Date header, else the device clock), the daily and weekly record resets, now and
// then another sky, and the daily bonus calendar, which offers one day button per new calendar day.
//
// Needs from the engine's services: the ProfileStore; a DeviceClock (the system clock when none is
// offered); net::HttpGet and a DateSourceConfig for the date (without a client the request counts as
// failed; without a config the built-in address is used).
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace mopo {

namespace audio {
struct AudioClip;
}
namespace ui {
class Text;
}
class AudioSourceComponent;
class Camera;
class DeviceClock;
class ProfileStore;
class dailybonusbutton;

// A coin balance as its label shows it: digits in groups of three with one space between them for
// 1000 to 99999999, plain digits otherwise.
std::string coinLabel(int coins);
// The same at the garage start, where a balance of 0 or less shows as "0".
std::string coinLabelAtStart(int coins);
// 1 to 6 for the first of "Mon" ... "Sat" found in the weekday text, 7 when none is.
int weekdayNumber(std::string_view weekdayText);

class dailybonus : public Component {
  MOPO_COMPONENT(dailybonus)
 public:
  int howmanyday = 0;   // calendar steps, from and to "howmanyday"
  std::string dayis;    // today's day of the month
  std::string lastday;  // the day of the month of the last check, from "lastday"
  int coins = 0;        // the balances read at start
  int coins2 = 0;
  int howmanytimesplayed = 0;  // garage starts, from and to "howmanytimesplayed"
  std::string paivaon;         // the weekday text: first word of the web date, or the English day name
  int paivanumero = 0;         // 1 (Monday) to 7 (Sunday)
  // Scene values. The skies are background colours for the camera on this object.
  Color skybox2 = Color::rgb(0xE2875C);
  Color skybox3 = Color::rgb(0x1F2B4D);
  const audio::AudioClip* coinsound1 = nullptr;
  const audio::AudioClip* coinsound2 = nullptr;
  const audio::AudioClip* coinsound3 = nullptr;

  void start() override;
  // The day check, started by name at the end of start.
  Routine timee();
  void soita1();
  void soita2();
  void soita3();

 private:
  void offer(dailybonusbutton* button);
  void requestDate();
  void playOnce(const audio::AudioClip* clip);

  ProfileStore* profile_ = nullptr;
  const DeviceClock* clock_ = nullptr;
  Ref<ui::Text> coinsLabel_;
  Ref<ui::Text> coins2Label_;
  Ref<GameObject> menu_;
  std::array<Ref<dailybonusbutton>, 8> dayButtons_;
  Ref<AudioSourceComponent> src_;
  Ref<Camera> camera_;
  // The date request: answered once it completed or failed; the header when one could be read.
  bool dateAnswered_ = false;
  std::optional<std::string> dateHeader_;
};

}  // namespace mopo

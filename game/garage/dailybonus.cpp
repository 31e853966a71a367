/*
 * Sets up the garage when it opens and then runs the day check as a routine. start looks up the
 * services and scene objects first and starts timee last, because timee relies on them. timee
 * sends the date request, sleeps until the answer raises dateAnswered_, settles the weekday,
 * counts the start and compares the stored day with the device clock's. A day to collect goes to a
 * dailybonusbutton through offer, and a press on that button comes back here by name for the coin
 * sounds.
 */
#include "game/garage/dailybonus.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/net/HttpGet.h"
#include "engine/platform/DeviceClock.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/garage/DateSourceConfig.h"
#include "game/garage/GarageNames.h"
#include "game/garage/Panels.h"
#include "game/garage/dailybonusbutton.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"

namespace mopo {

std::string coinLabel(int coins) {
  std::string digits = std::to_string(coins);
  // Negative balances leave here too, so the grouping below never meets a minus sign.
  if (coins < 1000 || coins > 99999999) return digits;
  std::string out;
  const int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    // A space goes in where the number of digits still to come is a multiple of three: 12345 has n
    // = 5, so it falls before i = 2 and gives "12 345". The i > 0 test keeps 123456 from starting
    // with a space.
    if (i > 0 && (n - i) % 3 == 0) out += ' ';
    out += digits[static_cast<std::size_t>(i)];
  }
  return out;
}

std::string coinLabelAtStart(int coins) {
  return coins <= 0 ? std::string("0") : coinLabel(coins);
}

int weekdayNumber(std::string_view weekdayText) {
  static constexpr std::string_view days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  // Searching the whole text lets both "Mon," and "Monday" give 1. Sunday has no entry: it falls
  // through to 7, as does an empty or unknown text.
  for (int i = 0; i < 6; ++i)
    if (weekdayText.find(days[i]) != std::string_view::npos) return i + 1;
  return 7;
}

namespace {

std::string clipName(const audio::AudioClip* clip) {
  return clip ? clip->name : std::string();
}

}  // namespace

const TypeInfo& dailybonus::staticType() {
  static const TypeInfo t =
      TypeBuilder<dailybonus>("dailybonus")
          .routine("timee", &dailybonus::timee)
          .op("soita1", &dailybonus::soita1)
          .op("soita2", &dailybonus::soita2)
          .op("soita3", &dailybonus::soita3)
          .field("howmanyday", &dailybonus::howmanyday)
          .field("dayis", &dailybonus::dayis)
          .field("lastday", &dailybonus::lastday)
          .field("coins", &dailybonus::coins)
          .field("coins2", &dailybonus::coins2)
          .field("howmanytimesplayed", &dailybonus::howmanytimesplayed)
          .field("paivaon", &dailybonus::paivaon)
          .field("paivanumero", &dailybonus::paivanumero)
          .field("skybox2", &dailybonus::skybox2)
          .field("skybox3", &dailybonus::skybox3)
          .readonly("coinsound1", [](const dailybonus& d) { return Value(clipName(d.coinsound1)); })
          .readonly("coinsound2", [](const dailybonus& d) { return Value(clipName(d.coinsound2)); })
          .readonly("coinsound3", [](const dailybonus& d) { return Value(clipName(d.coinsound3)); })
          .build();
  return t;
}

void dailybonus::start() {
  // 1. The garage runs at 60 frames per second.
  engine().time().targetFrameRate = 60;

  profile_ = engine().services().get<ProfileStore>();
  // Without the store the labels keep their scene text and the day check is not started.
  if (!profile_) {
    log::warning("dailybonus on " + gameObject().name() + " has no profile store");
    return;
  }
  clock_ = engine().services().get<DeviceClock>();
  if (!clock_) clock_ = &SystemClock::instance();

  // Everything the day check and the payout touch is found once, here.
  Scene& s = scene();
  // A missing object or label gives null and a warning; later uses test for null, so the rest of
  // start still runs.
  auto textOf = [&s](const char* name) -> ui::Text* {
    GameObject* o = s.find(Name(name));
    ui::Text* t = o ? o->getComponentInChildren<ui::Text>() : nullptr;
    if (!t) log::warning(std::string("dailybonus finds no label \"") + name + "\"");
    return t;
  };
  coinsLabel_ = textOf(garagenames::coins);
  coins2Label_ = textOf(garagenames::coins2);
  menu_ = s.find(garagenames::dailybonusmenu);
  if (!menu_) log::warning("dailybonus finds no \"dailybonusmenu\"");
  for (int i = 0; i < 8; ++i) {
    GameObject* o = s.find(garagenames::daybuttons[i]);
    dayButtons_[static_cast<std::size_t>(i)] = o ? o->getComponent<dailybonusbutton>() : nullptr;
    if (!dayButtons_[static_cast<std::size_t>(i)])
      log::warning(std::string("dailybonus finds no day button \"") + garagenames::daybuttons[i] + "\"");
  }
  src_ = gameObject().getComponent<AudioSourceComponent>();
  camera_ = gameObject().getComponent<Camera>();

  // 2. The balances.
  coins = profile_->getInt(keys::coins);
  coins2 = profile_->getInt(keys::coins2);
  // 3. A first-time player gets a default name.
  if (!profile_->hasKey(keys::howmanyday))
    profile_->setString(keys::myname, "Gamer" + std::to_string(scene().random().range(0, 999999)));
  // 4-5. The labels.
  if (coinsLabel_) coinsLabel_->text = coinLabelAtStart(coins);
  // The second balance is not grouped: 5000 reads "5000" here but "5 000" in the coin label.
  if (coins2Label_) coins2Label_->text = coins2 <= 0 ? std::string("0") : std::to_string(coins2);
  // 6. The day check.
  startRoutine(timee());
}

void dailybonus::requestDate() {
  // Both fields are cleared first, so an earlier answer cannot end the wait in timee.
  dateAnswered_ = false;
  dateHeader_.reset();
  auto* http = engine().services().get<net::HttpGet>();
  // Having no client counts as an answer without a header, so timee goes straight on to the device
  // clock.
  if (!http) {
    log::info("no HTTP client: the weekday comes from the device clock");
    dateAnswered_ = true;
    return;
  }
  const auto* config = engine().services().get<DateSourceConfig>();
  const std::string url = config ? config->url : std::string(DateSourceConfig::defaultUrl);
  http->get(
      url,
      [this, url](const net::HttpResponse& r) {
        // Raised before the result is looked at: if a failed request left it false, timee would
        // wait forever.
        dateAnswered_ = true;
        if (!r.completed) {
          log::warning("date request to " + url + " failed: " + r.error);
          return;
        }
        std::optional<std::string> date = r.header("date");
        if (date && !date->empty())
          dateHeader_ = std::move(date);
        else
          log::warning("date request to " + url + " answered without a Date header");
      },
      this);
}

Routine dailybonus::timee() {
  // start sets clock_ only after it has found the store, so this test covers both pointers.
  if (!profile_) co_return;
  // 1. Ask the date source; a failure (or its time-out) answers too.
  requestDate();
  co_await waitUntil([this] { return dateAnswered_; });

  // 2. The weekday text: the Date header's first word ("Mon,"), else the device's English day name.
  if (dateHeader_) {
    // In "Tue, 05 Mar" the first space is at index 4, which leaves "Tue,". Without a space the
    // whole text is kept.
    const std::string& d = *dateHeader_;
    paivaon = d.substr(0, d.find(' '));
  } else {
    paivaon = std::string(weekdayName(clock_->weekday()));
  }
  // 3. Its number; Monday starts a new week of deliveries.
  paivanumero = weekdayNumber(paivaon);
  if (paivanumero == 1) profile_->setFloat(keys::mypacketrecord, 0.f);
  profile_->setInt(keys::paivaon, paivanumero);
  // 4-5. Count the start; the daily record starts again.
  howmanytimesplayed = profile_->getInt(keys::howmanytimesplayed) + 1;
  profile_->setInt(keys::howmanytimesplayed, howmanytimesplayed);
  profile_->setFloat(keys::dailyrecord, 0.f);
  // 6. The second start always offers the first day.
  if (howmanytimesplayed == 2) {
    if (menu_) showPanel(*menu_);
    // A calendar that begins at 0 is raised to 1 before its first use below, so the first button
    // gets its offer here.
    offer(dayButtons_[0].get());
  }
  // 7. Later starts sometimes get another sky.
  if (howmanytimesplayed > 2) {
    const int r = scene().random().range(0, 5);
    // Other draws leave the pointer null and the background as it was.
    const Color* sky = r == 3 ? &skybox3 : r == 2 ? &skybox2 : nullptr;
    if (sky && camera_) camera_->backgroundColor = *sky;
    if (sky && !camera_) log::warning("dailybonus on " + gameObject().name() + " has no camera for the sky");
  }
  // 8.
  co_await wait(0.3f);

  // 9-10. Today, and the calendar's first record.
  dayis = std::to_string(clock_->day());
  if (!profile_->hasKey(keys::howmanyday)) profile_->setInt(keys::howmanyday, 0);
  // On a first start this makes lastday equal to today, so the routine ends at step 11 and no
  // calendar step is counted.
  if (!profile_->hasKey(keys::lastday)) profile_->setString(keys::lastday, dayis);
  howmanyday = profile_->getInt(keys::howmanyday);
  lastday = profile_->getString(keys::lastday);
  // 11. Same day: nothing more.
  if (lastday == dayis) co_return;

  // 12. A new day: one more step, and its button to press.
  howmanyday += 1;
  profile_->setFloat(keys::dailyrecord, 0.f);
  if (menu_) showPanel(*menu_);
  // The index stops at the last button: step 1 offers "daybutton2", step 7 and later ones
  // "daybutton8". A negative stored count offers nothing until it has climbed to 0.
  if (howmanyday >= 0) offer(dayButtons_[static_cast<std::size_t>(howmanyday >= 7 ? 7 : howmanyday)].get());
  lastday = dayis;
  // Once this is stored, another start on the same day stops at step 11.
  profile_->setString(keys::lastday, dayis);
  profile_->setInt(keys::howmanyday, howmanyday);
}

// Makes the button pressable and sets the flag that its fixedUpdate reads to pulse. An empty slot
// of dayButtons_ arrives as null and is passed over.
void dailybonus::offer(dailybonusbutton* button) {
  if (!button) return;
  if (auto* b = button->gameObject().getComponent<ui::Button>()) b->interactable = true;
  button->toimii = 1;
}

void dailybonus::playOnce(const audio::AudioClip* clip) {
  if (src_ && clip) src_->playOneShot(*clip);
}

// Reached by name: dailybonusbutton sends "soita1", "soita2" and "soita3", which the op entries in
// staticType tie to these methods.
void dailybonus::soita1() {
  playOnce(coinsound1);
}
void dailybonus::soita2() {
  playOnce(coinsound2);
}
void dailybonus::soita3() {
  playOnce(coinsound3);
}

}  // namespace mopo

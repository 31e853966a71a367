/*
 * Keeps a time of day in whole seconds plus a gathered fraction, and shows it by rotating hands.
 * start() may replace the field values with a clock reading; after that update() adds scaled frame
 * time, carries seconds into minutes and hours, and sets the hands from the result.
 */
#include "game/garage/Clock.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RefFields.h"
#include "engine/core/Time.h"
#include "engine/platform/DeviceClock.h"

namespace mopo {

const TypeInfo& Clock::staticType() {
  // The object references are added after build(), and the static keeps the finished description
  // for later calls.
  static const TypeInfo info = [] {
    TypeInfo t = TypeBuilder<Clock>("Clock")
                     .field("hour", &Clock::hour)
                     .field("minutes", &Clock::minutes)
                     .field("seconds", &Clock::seconds)
                     .field("realTime", &Clock::realTime)
                     .field("clockSpeed", &Clock::clockSpeed)
                     .field("msecs", &Clock::msecs)
                     .build();
    t.addField(objectRefField("pointerSeconds", &Clock::pointerSeconds));
    t.addField(objectRefField("pointerMinutes", &Clock::pointerMinutes));
    t.addField(objectRefField("pointerHours", &Clock::pointerHours));
    t.addField(objectRefField("pointerSeconds2", &Clock::pointerSeconds2));
    t.addField(objectRefField("pointerMinutes2", &Clock::pointerMinutes2));
    t.addField(objectRefField("pointerHours2", &Clock::pointerHours2));
    return t;
  }();
  return info;
}

void Clock::start() {
  // With realTime off, the clock counts on from the hour, minutes and seconds already in its
  // fields.
  if (!realTime) return;
  const DeviceClock* clock = engine().services().get<DeviceClock>();
  // One reading supplies all three values, so they belong to the same moment. The system clock
  // stands in when no DeviceClock is offered.
  const ClockReading now = (clock ? *clock : static_cast<const DeviceClock&>(SystemClock::instance())).now();
  hour = now.hour;
  minutes = now.minute;
  seconds = now.second;
}

namespace {
void turn(const Ref<GameObject>& hand, float degrees) {
  GameObject* o = hand.get();
  // A hand that is not set is skipped, and x and y keep their angles.
  if (!o) return;
  Vec3 e = o->localEulerAngles();
  e.z = degrees;
  o->setLocalEulerAngles(e);
}
}  // namespace

void Clock::update() {
  // 1-2. At most one second a frame; the time of day wraps at midnight.
  msecs += time().deltaTime * clockSpeed;
  if (msecs >= 1) {
    // Subtracting keeps the remainder: 0.9 + 0.25 gives 1.15, so one second passes and 0.15 stays.
    msecs -= 1;
    seconds += 1;
    if (seconds >= 60) {
      seconds = 0;
      minutes += 1;
      if (minutes >= 60) {
        minutes = 0;
        hour += 1;
        if (hour >= 24) hour = 0;
      }
    }
  }
  // 3. Both faces.
  const float s = static_cast<float>(seconds) * 6.f;
  const float m = static_cast<float>(minutes) * 6.f;
  // 30 degrees an hour plus half a degree a minute: 3:30 gives 15 + 90 = 105. Hour 15 gives 465,
  // the same position one turn on.
  const float h = static_cast<float>(minutes) * 0.5f + static_cast<float>(hour) * 30.f;
  turn(pointerSeconds, s);
  turn(pointerSeconds2, s);
  turn(pointerMinutes, m);
  turn(pointerMinutes2, m);
  turn(pointerHours, h);
  turn(pointerHours2, h);
}

}  // namespace mopo

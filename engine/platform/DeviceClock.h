#pragma once
// The device's wall clock, for the few rules that ask for the real date or time of day. Everything else
// runs on game time. The running game offers one through engine.services(); tests offer a SettableClock.
#include <string_view>

namespace mopo {

enum class Weekday { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// The English name, "Monday" to "Sunday".
std::string_view weekdayName(Weekday day);

// One reading of the local date and time.
struct ClockReading {
  int year = 2000;
  int month = 1;  // 1 to 12
  int day = 1;    // day of the month, 1 to 31
  Weekday weekday = Weekday::Saturday;
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
  int second = 0;  // 0 to 59 (60 on a leap second)
};

class DeviceClock {
 public:
  virtual ~DeviceClock() = default;
  virtual ClockReading now() const = 0;
  int day() const { return now().day; }
  Weekday weekday() const { return now().weekday; }
};

// The local time of the machine.
class SystemClock final : public DeviceClock {
 public:
  ClockReading now() const override;
  // One shared instance for callers that were offered no clock.
  static const SystemClock& instance();
};

// A clock that reads whatever it was last set to; it never moves by itself.
class SettableClock final : public DeviceClock {
 public:
  SettableClock() = default;
  explicit SettableClock(ClockReading reading) : reading_(reading) {}
  ClockReading now() const override { return reading_; }
  void set(ClockReading reading) { reading_ = reading; }
  void setDay(int day, Weekday weekday) {
    reading_.day = day;
    reading_.weekday = weekday;
  }
  void setTime(int hour, int minute, int second) {
    reading_.hour = hour;
    reading_.minute = minute;
    reading_.second = second;
  }

 private:
  ClockReading reading_;
};

}  // namespace mopo

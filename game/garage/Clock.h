#pragma once
// A clock face (two faces driven alike): it starts at the device's time of day, counts on in game time
// scaled by clockSpeed, and turns its hands.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

class Clock : public Component {
  MOPO_COMPONENT(Clock)
 public:
  int hour = 0;
  int minutes = 0;
  int seconds = 0;
  bool realTime = true;  // scene value: start at the device clock's reading
  float clockSpeed = 1;  // scene value: clock seconds per second of game time
  float msecs = 0;       // the part of a second gathered so far
  // Scene values: the hands, turned about z.
  Ref<GameObject> pointerSeconds;
  Ref<GameObject> pointerMinutes;
  Ref<GameObject> pointerHours;
  Ref<GameObject> pointerSeconds2;
  Ref<GameObject> pointerMinutes2;
  Ref<GameObject> pointerHours2;

  void start() override;
  void update() override;
};

}  // namespace mopo

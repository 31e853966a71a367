#include "game/ride/DriveStep.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace mopo {

namespace {
constexpr int kCoolDownSteps = 51;
constexpr float kAirStepsBeforeEffect = 30;
}  // namespace

RideStepEvents rideStep(DriveState& s, WheelContacts c, float myspeed, bool crashed) {
  RideStepEvents e;

  // Packet-loss cool-down.
  if (s.tippuijuuri == 1) {
    s.tippuijuurilaskuri += 1;
    if (s.tippuijuurilaskuri == kCoolDownSteps) {
      s.tippuijuuri = 0;
      s.tippuijuurilaskuri = 0;
    }
  }

  // Air time: the rays and the wind once per flight, after a long spell with no wheel down.
  if (c.front != 0 || c.rear != 0) {
    s.ilmalaskuri = 0;
  } else {
    s.ilmalaskuri += 1;
    if (s.ilmalaskuri > kAirStepsBeforeEffect && s.kaviilmassa == 0) {
      s.kaviilmassa = 1;
      e.airEffect = true;
      s.ilmalaskuri = 0;
    }
  }

  // Scenery drift and odometer.
  e.drift = myspeed * -0.0003f;
  s.odometer = s.odometer + myspeed * 0.005f / 360.f;

  // Wheelie: grows on the rear wheel alone, ends when the front comes down on a whole bike.
  if (c.front == 0 && c.rear == 1) {
    s.eturengasoliylhaal = 1;
    s.mytime = s.mytime + myspeed * 0.001f;
    s.ilmalaskuri = 0;
    e.wheelieRuns = true;
  } else if (c.front == 1 && s.eturengasoliylhaal == 1 && !crashed) {
    s.eturengasoliylhaal = 0;
    e.wheelieEnds = true;
  }
  return e;
}

void bankWheelie(DriveState& s) {
  s.mytimescore = s.mytimescore + s.mytime;
  s.mytime = 0;
}

namespace {

void ramps(DriveState& s, float x) {
  if (x == 1.f) {
    if (s.kaasulaskuri < 1) s.kaasulaskuri += 0.01f;
    if (s.kaasulaskuri2 < 1) s.kaasulaskuri2 += 0.02f;
  } else if (x == -1.f) {
    if (s.kaasulaskuri > -0.1f) s.kaasulaskuri -= 0.05f;
    if (s.kaasulaskuri2 > -0.1f) s.kaasulaskuri2 -= 0.05f;
  } else {
    if (s.kaasulaskuri > 0) s.kaasulaskuri -= 0.03f;
    if (s.kaasulaskuri2 > 0.1f) s.kaasulaskuri2 -= 0.005f;
  }
}

// Negative motor speed drives forward; braking only slows a motor that drives forward.
WheelCommand motorCommand(const DriveState& s, float x, float speed, float motorSpeed) {
  if (x > 0) return -(x * speed * s.kaasulaskuri2);
  if (x < -0.1f) return motorSpeed < 0 ? WheelCommand(s.kaasulaskuri2 * speed * -0.5f) : std::nullopt;
  return -(s.kaasulaskuri2 * speed);
}

float pitchTowards(float pitch, const EnginePitchRange& r, float jointSpeed, float x, float stepLength) {
  const float j = jointSpeed * x;
  const float target = std::clamp(std::fabs(j * r.factor), r.lowest, r.highest);
  return moveTowards(pitch, target, r.rate * stepLength);
}

}  // namespace

DriveCommands driveStep(DriveState& s, float x, const DriveBike& bike, std::span<const WheelReading> wheels,
                        std::span<WheelCommand> commands, float pitch, float stepLength) {
  DriveCommands out;

  // Ramps.
  ramps(s, x);

  // Wheel motors and engine pitch; an empty tank leaves the motors as they are.
  for (WheelCommand& c : commands) c.reset();
  if (bike.fuel > 0) {
    for (std::size_t i = 0; i < wheels.size() && i < commands.size(); ++i) {
      commands[i] = motorCommand(s, x, bike.speed, wheels[i].motorSpeed);
      pitch = pitchTowards(pitch, bike.pitch, wheels[i].jointSpeed, x, stepLength);
    }
  }
  out.pitch = pitch;

  // Lifting torque and the front wheel's weight.
  if (x == 1.f) {
    if (s.kaasulaskuri > 0.2f) {
      out.torque = bike.keulintaarvo * (s.kaasulaskuri * (bike.rotationSpeed * 15));
      out.frontMass = bike.eturenkaanmassa;
    }
  } else if (x == -1.f) {
    out.torque = bike.rotationSpeed * -5;
    out.frontMass = 5.f;
  } else {
    out.frontMass = bike.eturenkaanmassaalas;
  }

  // Respawn marker of the online restart: counts itself out after 100 steps.
  if (s.restarttas == 1) {
    s.restarttimer += 1;
    if (s.restarttimer > 100) {
      s.restarttas = 0;
      s.restarttimer = 0;
    }
  }
  return out;
}

}  // namespace mopo

#pragma once
// The drive rule of one physics step as plain values, runnable without a scene: the state the step
// owns, what it reads (wheel contacts, pedal input, the bike's drive values, each wheel's motor and
// speed) and what it hands back (events of the ride, motor commands, engine pitch, lifting torque and
// the front wheel's mass). MobileCarController carries the state as its own fields and applies the
// results to the bodies, joints, labels and sounds.
//
// The step comes in two halves because the end of a wheelie is handled between them: its records and,
// on the daily track, the daily result, which banks the run and lets go of the pedal before the ramps
// read it.
#include <optional>
#include <span>

namespace mopo {

// The engine sound's pitch rule of a bike: target = |joint speed x pedal x factor| within
// lowest..highest, approached by at most rate x the step's length, once per wheel.
struct EnginePitchRange {
  float factor = 0.0015f;
  float lowest = 0.95f;
  float highest = 1.7f;
  float rate = 0.4f;  // per second
  bool operator==(const EnginePitchRange&) const = default;
};
inline constexpr EnginePitchRange kNormalEnginePitch{0.0015f, 0.95f, 1.7f, 0.4f};
inline constexpr EnginePitchRange kHighEnginePitch{0.0025f, 1.25f, 2.3f, 0.6f};
inline constexpr EnginePitchRange kLowEnginePitch{0.0015f, 0.55f, 1.1f, 0.2f};

// What the physics step keeps from one step to the next; the names are the controller's fields.
struct DriveState {
  float kaasulaskuri = 0;      // throttle ramp: scales the lifting torque
  float kaasulaskuri2 = 0;     // motor ramp: scales the wheel motor speed
  float mytime = 0;            // the wheelie in progress
  int eturengasoliylhaal = 0;  // 1 while a wheelie runs
  float mytimescore = 0;       // sum of this run's finished wheelies
  float odometer = 0;          // this bike's odometer
  float ilmalaskuri = 0;       // physics steps since a wheel last touched
  int kaviilmassa = 0;         // air-effect latch; 1 from start
  int tippuijuuri = 0;         // packet-loss cool-down running
  int tippuijuurilaskuri = 0;  // packet-loss cool-down counter
  int restarttas = 0;          // respawn marker; nothing depends on it
  float restarttimer = 0;      // see restarttas
};

// The two wheel contact watchers' `koskee`.
struct WheelContacts {
  int front = 0;
  int rear = 0;
};

// First half: packet-loss cool-down, air time, scenery drift and odometer, the wheelie.
struct RideStepEvents {
  bool airEffect = false;    // the rays play and the wind blows
  float drift = 0;           // the rear scenery movers move this far along their own x
  bool wheelieRuns = false;  // the wheelie grew: its label shows mytime
  bool wheelieEnds = false;  // the front came down on a whole bike: records, then bankWheelie
};
RideStepEvents rideStep(DriveState& s, WheelContacts contacts, float myspeed, bool crashed);

// A wheelie that ended is added to the run's banked wheelies.
void bankWheelie(DriveState& s);

// Second half: ramps, wheel motors and engine pitch, lifting torque and the front wheel's mass.
struct DriveBike {
  float speed = 0;          // `_speed`
  float rotationSpeed = 0;  // `_rotationSpeed`
  float fuel = 0;           // `_fuel`: motors and pitch only while above 0
  float keulintaarvo = 1;
  float eturenkaanmassa = 1;
  float eturenkaanmassaalas = 3;
  EnginePitchRange pitch;
};
struct WheelReading {
  float motorSpeed = 0;  // the motor's speed as last written, degrees per second
  float jointSpeed = 0;  // the wheel's angular speed, degrees per second
};
// What to write to one wheel's motor; empty leaves the motor as it is.
using WheelCommand = std::optional<float>;
struct DriveCommands {
  float pitch = 0;                  // the engine's pitch after the step (unchanged with an empty tank)
  std::optional<float> torque;      // added to the body
  std::optional<float> frontMass;   // the front wheel body's mass
};
// `wheels` and `commands` go in pairs, in the order of the bike's wheel joints.
DriveCommands driveStep(DriveState& s, float x, const DriveBike& bike, std::span<const WheelReading> wheels,
                        std::span<WheelCommand> commands, float pitch, float stepLength);

}  // namespace mopo

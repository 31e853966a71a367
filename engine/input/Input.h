#pragma once
// Keyboard input: one Input per engine, created by the app and shared through engine.services().
//
// Keys are fed from window events (handle; repeats are ignored) or from scripts and tests (setKey),
// by key code or scan code. The per-frame state moves on in beginFrame, which the engine's
// input hook calls at the start of every frame (attach does the wiring), so within one frame every
// component sees the same answers:
//   held      the key was down when the frame began;
//   pressed   it went down since the previous frame began;
//   released  it went up since the previous frame began.
// A tap that goes down and up again between two frames is kept until a frame reads it: that frame
// sees it pressed and held, the next one released, so a quick tap moves a pedal or clicks a button.
//
// Actions bind keycodes: Throttle (Right, Up, D, W), Brake (Left, Down, A, S), Pause (Escape),
// Fullscreen (F11). An action is held while any of its keys is held, pressed when any was pressed.
//
// Axes follow two actions. "Vertical" has a raw value of +1 with Throttle held, -1 with Brake held and
// 0 with both or neither; its value moves toward the raw value at 3 units per second (toward 0 at the
// same rate when nothing is held). Reversing does not snap through 0 unless the axis is set to: the
// value glides across at the same rate. It advances on the frame's scaled delta, so a time scale of 0
// (a paused game) holds it and a replay at any speed gives the same values per game second.
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Name.h"
#include "engine/input/InputEvent.h"

namespace mopo {

class Engine;

enum class Action { Throttle, Brake, Pause, Fullscreen };
inline constexpr int kActionCount = 4;

// An axis resolved from its name once, at start.
struct AxisId {
  int index = -1;
  bool valid() const { return index >= 0; }
};

struct AxisSettings {
  float sensitivity = 3.f;  // units per second toward the raw value
  float gravity = 3.f;      // units per second back to 0 when the raw value is 0
  bool snap = false;        // jump to 0 first when the raw value reverses the sign
};

class Input {
 public:
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Adds the start-of-frame hook and provides this Input in the engine's services. The hook does
  // nothing once this Input is gone, but the service entry is not removed: keep the Input alive for
  // as long as the engine runs frames.
  void attach(Engine& engine);
  // Moves the per-frame state on; the engine hook calls it with the frame's scaled delta.
  void beginFrame(float deltaTime);

  // Feeding. handle answers whether it used the event; losing the window focus releases all.
  bool handle(const InputEvent& event);
  void setKey(KeyCode key, bool down);
  void setKey(ScanCode key, bool down);
  void releaseAll();

  // Key state for the current frame.
  bool held(KeyCode key) const;
  bool pressed(KeyCode key) const;
  bool released(KeyCode key) const;
  bool held(ScanCode key) const;
  bool pressed(ScanCode key) const;
  bool released(ScanCode key) const;

  // Actions.
  bool held(Action action) const { return actions_[index(action)].held; }
  bool pressed(Action action) const { return actions_[index(action)].pressed; }
  bool released(Action action) const { return actions_[index(action)].released; }
  void bind(Action action, KeyCode key);
  void clearBindings(Action action);
  const std::vector<KeyCode>& bindings(Action action) const { return bindings_[index(action)]; }

  // Axes. An unknown name gives an invalid id (and a warning); its value reads 0.
  AxisId axis(Name name) const;
  AxisId findAxis(Name name) const;  // the same without the warning, for names from outside
  float value(AxisId axis) const;
  float rawValue(AxisId axis) const;
  void setAxisSettings(AxisId axis, AxisSettings settings);
  AxisId verticalId() const { return {0}; }
  float verticalAxis() const { return value(verticalId()); }

  // True between the OS's will-enter-background and did-enter-foreground: only on devices where the
  // OS stops a game it sends to the background.
  bool inBackground() const { return background_; }

 private:
  bool background_ = false;
  struct KeyState {
    bool down = false;  // live, between frames
    bool downSeen = false;
    bool upSeen = false;
    bool held = false;  // the latched frame state
    bool pressed = false;
    bool released = false;
    bool tapUp = false;  // a tap's release, owed to the frame after the one that saw it held
  };
  struct ActionState {
    bool held = false;
    bool pressed = false;
    bool released = false;
  };
  struct AxisState {
    Name name;
    Action positive;
    Action negative;
    AxisSettings settings;
    float raw = 0;
    float value = 0;
  };

  static std::size_t index(Action a) { return static_cast<std::size_t>(a); }
  // Keycodes are never negative, so scancodes get the top bit to share one table.
  static std::uint32_t slot(KeyCode key) { return static_cast<std::uint32_t>(key); }
  static std::uint32_t slot(ScanCode key) { return 0x80000000u | static_cast<std::uint32_t>(key.value); }
  void setSlot(std::uint32_t slot, bool down);
  const KeyState* state(std::uint32_t slot) const;
  void updateActions();
  static void updateAxis(AxisState& axis, const ActionState* actions, float deltaTime);

  std::unordered_map<std::uint32_t, KeyState> keys_;
  std::vector<KeyCode> bindings_[kActionCount];
  ActionState actions_[kActionCount];
  std::vector<AxisState> axes_;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

// A key by its SDL name ("Right", "Escape", "F11", "W", "Space"); kUnknownKey when there is none.
KeyCode keyFromName(std::string_view name);

}  // namespace mopo

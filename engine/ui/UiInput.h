#pragma once
// The UI's event system, one per engine. Platform code feeds it pointer, wheel, text and key events
// (or window events); they are queued and handled in the engine's input phase, so the operations bound
// to UI presses run at the start of a frame. Every finger presses and releases its own element, so
// two on-screen pedals can be held at once. The mouse is finger -1.
//
// Hits go to the topmost element (highest canvas order, then last in hierarchy order) that is live,
// a raycast target, on screen, and not filtered, disabled or clipped away; the press then goes to the
// first element from there up to the canvas that takes presses.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/InputEvent.h"
#include "engine/render/DrawContext.h"
#include "engine/ui/UiElement.h"

namespace mopo {
class Engine;
class Scene;
}  // namespace mopo

namespace mopo::ui {

class KeyShortcut;

class UiInput {
 public:
  // Handles its queue in the engine's input hooks and offers itself in engine.services(). It may go
  // before the engine: its hook then does nothing.
  explicit UiInput(Engine& engine);
  ~UiInput();
  UiInput(const UiInput&) = delete;
  UiInput& operator=(const UiInput&) = delete;

  // The window's pixel size; without it the engine's Screen service (or 1280x720) is used.
  void setScreenSize(int width, int height);
  CanvasMapping mapping() const;
  // The part of canvas space the window shows.
  Rect visibleCanvas() const;

  // Queued events, in window pixels.
  void pointerDown(int finger, Vec2 windowPixels);
  void pointerMove(int finger, Vec2 windowPixels);
  void pointerUp(int finger, Vec2 windowPixels);
  void wheel(float notches);  // up is positive
  void textInput(std::string text);
  void key(KeyCode key, bool down);
  // Mouse (left button), touch, wheel, text and key events; others are ignored.
  void handle(const InputEvent& event);

  // Handles everything queued, against the engine's current scene.
  void process();

  // Script and test helpers: a finger on the element's centre, at once. False when a real finger
  // there would not reach the element's press handler (inactive, off screen, disabled, covered).
  bool pressElement(GameObject& element);
  // Lifts the helper finger holding the element; false when none does.
  bool releaseElement(GameObject& element);
  // Press and release; true when the element got the click.
  bool clickElement(GameObject& element);

  // Keyboard shortcuts hold their element through a helper finger; they are run in process(), after
  // the keyboard state of the frame is known.
  void addShortcut(KeyShortcut& shortcut);
  void removeShortcut(KeyShortcut& shortcut);

  // The topmost element taking a hit at a canvas point, across the scene's canvases.
  UiElement* elementAt(Vec2 canvasPoint) const;
  UiElement* focused() const { return focused_.get(); }
  // Fingers down now (helper fingers included).
  int fingersDown() const { return static_cast<int>(fingers_.size()); }

  float dragThreshold = 12.f;   // canvas units a finger moves before a drag takes over from a press
  float doubleClickTime = 0.4f; // seconds between presses that count as a double click
  // Called with true when a field takes the focus and false when none has it; by default it starts
  // and stops SDL text input (when SDL video is up).
  void setTextInputSwitch(std::function<void(bool)> onOff) { textInputSwitch_ = std::move(onOff); }

 private:
  struct Finger {
    int id = 0;
    Vec2 down;
    Vec2 last;
    Ref<UiElement> pressed;
    Ref<UiElement> drag;
    bool dragging = false;
    Ref<GameObject> helperObject;  // the object a script helper pressed
  };
  struct Event {
    enum class Kind { Down, Move, Up, Wheel, Text, Key } kind;
    int finger = 0;
    Vec2 pixels;
    float amount = 0;
    std::string text;
    KeyCode key = kUnknownKey;
    bool down = false;
  };

  void down(int finger, Vec2 point);
  void move(int finger, Vec2 point);
  bool up(int finger, Vec2 point);  // true when the release clicked
  void scroll(float notches);
  void keyEvent(KeyCode key, bool down);
  void setFocus(UiElement* element);
  Finger* findFinger(int id);
  UiElement* pressHandlerAt(Vec2 point) const;
  UiElement* helperTarget(GameObject& element) const;
  // Whether a finger at the element's centre would press it: active, on screen and not covered.
  bool canPress(GameObject& element) const;
  bool onScreen(Vec2 point) const;
  Vec2 screenPixels() const;
  std::optional<bool> liftHelper(GameObject& element);  // empty when no helper finger holds it
  Scene* scene() const;
  void runShortcuts();

  Engine& engine_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool screenSet_ = false;
  int width_ = 1280, height_ = 720;
  std::vector<Event> queue_;
  std::vector<Finger> fingers_;
  std::vector<Ref<KeyShortcut>> shortcuts_;
  Ref<UiElement> focused_;
  bool textInputOn_ = false;
  Vec2 mouse_;
  bool shift_ = false;
  Ref<UiElement> lastPress_;
  double lastPressTime_ = -1e9;
  int lastClickCount_ = 0;
  int nextHelperFinger_ = 1 << 30;
  std::function<void(bool)> textInputSwitch_;
};

// The first element on this object, then on each parent up to the canvas, that passes the test.
UiElement* findUp(UiElement* from, bool (UiElement::*test)() const);

}  // namespace mopo::ui

#pragma once
// The recovery code on the player's own name card: shows the install key as a code to copy, and takes one
// typed in from another device, so that device logs in to the same accounts. A code that is no code
// changes nothing and says so.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

class ProfileStore;
namespace ui {
class InputField;
class Text;
}  // namespace ui

class recoverycode : public Component {
  MOPO_COMPONENT(recoverycode)
 public:
  static constexpr const char* kAccepted = "Code accepted: your accounts are on this device now.";
  static constexpr const char* kRejected = "That is not a recovery code. Check it and type it again.";

  Ref<ui::Text> codetext;         // scene value: where the code is shown
  Ref<ui::InputField> codefield;  // scene value: where a code is typed
  Ref<ui::Text> message;          // scene value: what became of a typed code

  void start() override;
  void usecode();

 private:
  void showCode();
  void say(const char* text);

  ProfileStore* profile_ = nullptr;
};

}  // namespace mopo

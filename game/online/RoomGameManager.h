#pragma once
// The race scene's room component: at the scene's start each device creates its rider's bike, record
// flag and name tag, owned by the local player; the master starts the room's countdown once every
// player has loaded the race. Leaving the room there disconnects, and the disconnection returns to
// the lobby. Two control-bound operations: laitaviesti (the chat line on the rider's nickname) and
// spawntulos (a floating label for everyone).
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/net/rooms/RoomClient.h"

namespace mopo {

namespace ui {
class InputField;
}
namespace net::rooms {
class RoomNetwork;
}

class RoomGameManager : public Component, private net::rooms::RoomListener {
  MOPO_COMPONENT(RoomGameManager)
 public:
  Ref<ui::InputField> mymessage;  // scene value: the field laitaviesti reads

  void start() override;
  void onDestroy() override;

  void laitaviesti();
  void spawntulos();

 private:
  void createRider();
  // On the master's device, once every player has published "PlayerLoadedLevel" = true.
  void startCountdownWhenAllLoaded();

  // RoomListener
  void onLeftRoom() override;
  void onDisconnected(net::rooms::Reason reason, const std::string& text) override;
  void onPropertiesChanged(std::uint32_t actor, const net::rooms::Properties& changed) override;
  void onPlayerEntered(const net::rooms::RoomPlayer& player) override;
  void onPlayerLeft(std::uint32_t actor) override;
  void onMasterChanged(std::uint32_t actor) override;

  net::rooms::RoomNetwork* rooms_ = nullptr;
};

}  // namespace mopo

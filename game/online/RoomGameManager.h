#pragma once
// The race scene's room component: at the scene's start each device creates its rider's bike, record
// flag and name tag, owned by the local player; the master starts the room's countdown once every
// player has loaded the race. Leaving the room there disconnects, and the disconnection returns to
// the lobby. A connection lost without leaving (the network, or the game sent to the background)
// tries to rejoin at once and keeps trying for the room's keep time under a "Reconnecting..." notice;
// back in, the race goes on with the same objects, otherwise the lobby. Two control-bound operations:
// laitaviesti (the chat line on the rider's nickname) and spawntulos (a floating label for everyone).
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/net/rooms/RoomClient.h"

namespace mopo {

class Input;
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
  Ref<GameObject> reconnecting;   // scene value: the notice shown while the connection is away

  void start() override;
  void update() override;
  void onDestroy() override;

  bool isReconnecting() const { return reconnecting_; }

  void laitaviesti();
  void spawntulos();

 private:
  void createRider();
  // On the master's device, once every player has published "PlayerLoadedLevel" = true.
  void startCountdownWhenAllLoaded();
  // Back in the room from an earlier run: its objects are built already, named after the rider.
  bool ownObjectsBack();
  void followBackground();
  void beginReconnecting();
  void keepReconnecting(double now);
  void showReconnecting(bool shown);
  void keepSeat();
  void toLobby();

  // RoomListener
  void onJoinedRoom(bool rejoined) override;
  void onLeftRoom() override;
  void onDisconnected(net::rooms::Reason reason, const std::string& text) override;
  void onRefused(net::rooms::MessageType request, net::rooms::Reason reason, const std::string& text) override;
  void onPropertiesChanged(std::uint32_t actor, const net::rooms::Properties& changed) override;
  void onPlayerEntered(const net::rooms::RoomPlayer& player) override;
  void onPlayerLeft(std::uint32_t actor) override;
  void onMasterChanged(std::uint32_t actor) override;

  net::rooms::RoomNetwork* rooms_ = nullptr;
  Input* input_ = nullptr;
  bool reconnecting_ = false;
  bool background_ = false;
  bool toLobby_ = false;
  double giveUpAt_ = 0;   // unscaled seconds
  double nextTryAt_ = 0;
  double nextSeatAt_ = 0;
};

}  // namespace mopo

#pragma once
// What every copy of a rider's bike needs besides its pose: the bike number, the visible part stages,
// the chat line, the crown flag, the room record and the engine pitch. The owner writes it into the
// bike's state stream; every other device reads it and dresses its copy. Online race scene only.
//
// The bike's direct children that dressing uses: "WhellB" and "WheelF" (children 0-4 rims, 5-9 tyres,
// 10-14 the front's brakes), "putkiparent" (children 0-4 exhausts), "EngineSound" (audio source),
// "Driver" with "Head" children (helmet picture), and child 0, the chat bubble, whose child 0 holds
// a world-space text.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/net/rooms/NetworkedView.h"

namespace mopo {

class GameObject;
class verkkotiedot : public Component, public net::rooms::Observed {
  MOPO_COMPONENT(verkkotiedot)
 public:
  int mopo = 0;          // bike number
  int osakaytossa2 = 0;  // tyre stage (slot 2)
  int osakaytossa4 = 0;  // rim stage (slot 3)
  int osakaytossa5 = 0;  // brake stage (slot 4)
  int osakaytossa0 = 0;  // exhaust stage (slot 0)
  std::string mymessage;  // the chat line
  float myscore = 0;      // the rider's room record, metres
  int oonkokingi = 0;     // 1 while the rider holds the crown
  std::string kultainenpotta, normipotta;  // scene values: the crowned and the ordinary helmet
  Color normipottaTint{1, 1, 1, 1};        // scene value: the ordinary helmet's colour
  Ref<GameObject> camera;  // "Main Camera"
  float pitch = 0;         // the engine sound's pitch, set every frame by the owner

  void start() override;

  // The stream: the owner writes the nine values in their fixed order; a copy reads them and is
  // dressed. A record that does not read back whole changes nothing.
  void serialize(net::rooms::StreamRecord& stream, const net::rooms::StreamInfo& info) override;
  void writeRecord(net::rooms::StreamRecord& w) const;
  bool readRecord(net::rooms::StreamRecord& r);
  // After each record read on a copy: stages, pitch, helmet (and the crown check of the followed bike
  // when this rider claims the crown; `ownerNickname` is the claimant's room nickname), chat bubble.
  void dressCopy(const std::string& ownerNickname);

  void sendmymessagee(const std::string& msgg);

 private:
  void showBubble();

  Ref<net::rooms::NetworkedView> view_;
};

}  // namespace mopo

#pragma once
// The packet rules of the delivery track, apart from the bike's controller: which hard landing throws a
// packet out of the wheelbarrow and which loss ends the run, and the throw itself. The controller keeps
// the fields (ready, tomahdykset, pakettiparent; the cool-down is counted by the drive step) and
// delegates to these.

namespace mopo {

class GameObject;

// The counters a hard landing reads and changes; the names are the controller's fields.
struct PacketCounters {
  int& ready;        // 1 while packets can be thrown out
  int& tippuijuuri;  // 1 during the cool-down after a throw
  int& tomahdykset;  // packets thrown out so far
};

struct PacketLanding {
  bool thrown = false;    // a packet goes
  bool lastLoss = false;  // the fourth loss: the mode is disarmed and the run ends a second later
};

// A hard front landing: only while armed and once per cool-down.
PacketLanding hardLanding(PacketCounters c);

// The first packet still in the holder falls free of the barrow with its speed plus a hop and a spin,
// with a body and a box of its own, and starts fading. False when the holder is empty.
bool throwFirstPacket(GameObject* holder);

}  // namespace mopo

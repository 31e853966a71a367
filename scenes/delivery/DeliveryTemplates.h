#pragma once
// The delivery track's actors, created by the riding set-up on track 997 (and the name label on 998):
//
// "wheelkarry"          the wheelbarrow: a body with a tray floor and a skidding wheel collider, the
//                       hinge `jointtii` (its anchor at the tip of the handles, connected when it
//                       hitches), and the children
//   0 "Barrow"          the tray, handles and leg picture
//   1 "Wheel"           the wheel picture `myrengas`
//   2 "pakettipohja2"   the packet holder: four packets, thrown out child 0 first (the top one). Each
//                       packet has a sprite, its bump sound, child 0 "Centre" (an empty marker),
//                       child 1 "Bump" (a burst of cardboard chips) and a `paketti`.
// "playernamefolloow"   the rider's name label: a `seuraamopoa` with isname 1 and, as its first child,
//                       a world-space text that the follower fills with the player's name.
namespace mopo {

class Engine;

inline constexpr int kBarrowPackets = 4;

void registerDeliveryTemplates(Engine& engine);

}  // namespace mopo

#pragma once
// The scene indices and special track numbers that the game's rules name, in one place.
namespace mopo {

inline constexpr int kGarageScene = 0;
inline constexpr int kRidingScene = 1;
inline constexpr int kLobbyScene = 2;

inline constexpr int kDeliveryTrack = 997;  // the packet-delivery mode
inline constexpr int kDailyTrack = 998;     // the daily challenge
inline constexpr int kChaseTrack = 999;     // the police chase
inline constexpr int kOnlineTrack = 9999;   // an online room's race

}  // namespace mopo

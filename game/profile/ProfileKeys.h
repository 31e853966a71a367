#pragma once
// Names of everything the game keeps in the profile store.
// Composite keys are a word glued to decimal numbers with no separator, e.g. "part1inuse3".
// Build composite keys once (at load or menu time), not in per-frame code.
#include <string>
#include <string_view>

namespace mopo::keys {

// Int values.
inline constexpr std::string_view coins = "coins";
inline constexpr std::string_view coins2 = "coins2";
inline constexpr std::string_view mopo = "mopo";  // selected bike
inline constexpr std::string_view maa = "maa";
inline constexpr std::string_view multitrackis = "multitrackis";
inline constexpr std::string_view paivaon = "paivaon";
inline constexpr std::string_view howmanyday = "howmanyday";
inline constexpr std::string_view howmanytimesplayed = "howmanytimesplayed";
inline constexpr std::string_view ismuted = "ismuted";
inline constexpr std::string_view musa = "musa";
inline constexpr std::string_view tutotehty = "tutotehty";
inline constexpr std::string_view tutorialgame = "tutorialgame";
inline constexpr std::string_view Level = "Level";

// Float values.
// Plain "record": the best over all bikes. Not named record, which builds the per-bike keys below.
inline constexpr std::string_view bestRecord = "record";
inline constexpr std::string_view dailyrecord = "dailyrecord";
inline constexpr std::string_view mychaserecord = "mychaserecord";
inline constexpr std::string_view mypacketrecord = "mypacketrecord";

// Text values.
inline constexpr std::string_view myname = "myname";
inline constexpr std::string_view lastday = "lastday";
// String: the secret behind the player's back-end accounts, made once (see engine/net/backend/InstallKey.h).
inline constexpr std::string_view installkey = "installkey";
// Int: 1 while the garage's switch has the ghosts of best runs off; absent (0) shows them.
inline constexpr std::string_view ghostsoff = "ghostsoff";
// Strings: the place held in an online race, so a game killed mid-race can come back as the same rider
// (see game/online/RaceRejoin.h). The token is a credential of the room service: never logged.
inline constexpr std::string_view racetoken = "racetoken";
inline constexpr std::string_view raceroom = "raceroom";
inline constexpr std::string_view raceservice = "raceservice";  // host:port of the room service
inline constexpr std::string_view racetime = "racetime";        // device clock seconds, last seen in the race

// Int: which part sits in a slot of a bike ("part" + slot + "inuse" + bike).
std::string partInUse(int slot, int bike);
// Float: best result of one bike. Numbered from 1, so bike 4 is "record5"; plain "record" is bestRecord.
std::string record(int bike);
// Float: distance ridden with a bike ("odometer" + bike).
std::string odometer(int bike);
// Int: stars earned on a track ("level" + track + "stars").
std::string levelStars(int track);
// Int: non-zero once a track is open ("unlocked" + track).
std::string unlocked(int track);

}  // namespace mopo::keys

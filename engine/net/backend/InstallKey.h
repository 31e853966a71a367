#pragma once
// The secret behind a player's back-end accounts. The game makes a random 128-bit install key once and
// keeps it in the profile store; the custom identifier it logs in with is HMAC-SHA256(key, name) in hex,
// so changing the name still changes the account, but knowing a name is not enough to log in as its
// player. The recovery code is the key written for people to copy to another device.
#include <optional>
#include <string>
#include <string_view>

namespace mopo::net {

// 32 lower-case hex digits from the system's random generator.
std::string newInstallKey();
// The custom identifier for a name: 64 lower-case hex digits.
std::string customIdFor(std::string_view installKey, std::string_view name);
// "3F2A-09C1-..." : eight groups of four upper-case hex digits.
std::string recoveryCode(std::string_view installKey);
// The install key of a typed recovery code; case, blanks and dashes do not matter. None when it is not
// 32 hex digits.
std::optional<std::string> installKeyFromRecoveryCode(std::string_view code);

}  // namespace mopo::net

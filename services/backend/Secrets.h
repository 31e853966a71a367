#pragma once
// Random tickets and the hashes under which secrets are stored (OpenSSL).
#include <string>
#include <string_view>

namespace mopo::backend {

// 256 random bits from the system's generator, as 64 lower-case hex digits.
std::string randomTicket();
// SHA-256 of the text, as 64 lower-case hex digits.
std::string sha256Hex(std::string_view text);

}  // namespace mopo::backend

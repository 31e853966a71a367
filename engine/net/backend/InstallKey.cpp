/*
 * Creates a random install key, derives account identifiers from it and converts it to and from a
 * form people can type. The key is handled as lower-case hex text throughout, and that text itself
 * is the HMAC key.
 */
#include "engine/net/backend/InstallKey.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cctype>
#include <stdexcept>

#include "engine/net/backend/Hex.h"

namespace mopo::net {
namespace {

// Two digits per byte: 32 digits hold 16 bytes.
constexpr std::size_t kKeyHexDigits = 32;

}  // namespace

std::string newInstallKey() {
  unsigned char bytes[kKeyHexDigits / 2];
  // Throws rather than return a predictable key.
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for an install key");
  return hex(bytes, sizeof bytes);
}

std::string customIdFor(std::string_view installKey, std::string_view name) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  HMAC(EVP_sha256(), installKey.data(), static_cast<int>(installKey.size()),
       reinterpret_cast<const unsigned char*>(name.data()), name.size(), digest, &n);
  return hex(digest, n);
}

std::string recoveryCode(std::string_view installKey) {
  std::string out;
  for (std::size_t i = 0; i < installKey.size(); ++i) {
    // A dash precedes every fourth digit but the first: "3f2a09c1" becomes "3F2A-09C1".
    if (i > 0 && i % 4 == 0) out += '-';
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(installKey[i])));
  }
  return out;
}

std::optional<std::string> installKeyFromRecoveryCode(std::string_view code) {
  std::string key;
  for (char c : code) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '-' || std::isspace(u)) continue;
    if (!std::isxdigit(u)) return std::nullopt;
    // Lower case matters: an upper-case key would give other identifiers.
    key += static_cast<char>(std::tolower(u));
  }
  if (key.size() != kKeyHexDigits) return std::nullopt;
  return key;
}

}  // namespace mopo::net

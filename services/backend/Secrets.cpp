/*
 * Makes tickets from OpenSSL's random generator and hashes text, both returned through hex.
 */
#include "services/backend/Secrets.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

#include "engine/net/backend/Hex.h"

namespace mopo::backend {

using net::hex;

std::string randomTicket() {
  unsigned char bytes[32];
  // Without this check a failed generator would leave uninitialised bytes to be made into a
  // ticket.
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for a ticket");
  return hex(bytes, sizeof bytes);
}

std::string sha256Hex(std::string_view text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  return hex(digest, sizeof digest);
}

}  // namespace mopo::backend

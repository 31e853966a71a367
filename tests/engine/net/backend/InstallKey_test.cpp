/*
 * Checks that install keys are random, that the account identifier follows from key and name
 * alone, and that a key survives being written down and typed back as a recovery code.
 */
#include "engine/net/backend/InstallKey.h"

#include <gtest/gtest.h>

namespace mopo::net {
namespace {

TEST(InstallKey, IsRandom128BitsAndTheIdentifierDependsOnKeyAndName) {
  const std::string a = newInstallKey(), b = newInstallKey();
  // 32 hex digits of 4 bits each make 128 bits.
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
  const std::string id = customIdFor(a, "Gamer17");
  // An HMAC-SHA-256 result, 256 bits, written as 64 hex digits.
  EXPECT_EQ(id.size(), 64u);
  EXPECT_EQ(id, customIdFor(a, "Gamer17"));
  EXPECT_NE(id, customIdFor(b, "Gamer17"));  // someone else typing the same name
  EXPECT_NE(id, customIdFor(a, "Gamer18"));  // a new name is a new account
  // RFC 4231, test case 2.
  EXPECT_EQ(customIdFor("Jefe", "what do ya want for nothing?"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(InstallKey, RecoveryCodeRoundTripsAndRefusesTypos) {
  const std::string key = "3f2a09c1b7d45e6f8091a2b3c4d5e6f7";
  const std::string code = recoveryCode(key);
  EXPECT_EQ(code, "3F2A-09C1-B7D4-5E6F-8091-A2B3-C4D5-E6F7");
  struct Case {
    std::string typed;
    bool ok;
  } cases[] = {{code, true},
               {"3f2a 09c1 b7d4 5e6f 8091 a2b3 c4d5 e6f7", true},
               {"3F2A-09C1-B7D4-5E6F-8091-A2B3-C4D5-E6F", false},
               {"3F2A-09C1-B7D4-5E6F-8091-A2B3-C4D5-E6F7-0", false},
               {"3F2A-09C1-B7D4-5E6F-8091-A2B3-C4D5-E6FG", false}};
  // Lower case and spaces are accepted. The refused codes are one digit short, one digit too long,
  // and of the right length but ending in G, which is no hex digit.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    auto back = installKeyFromRecoveryCode(c.typed);
    EXPECT_EQ(back.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(*back, key);
    }
  }
}

}  // namespace
}  // namespace mopo::net

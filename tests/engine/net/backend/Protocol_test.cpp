#include "engine/net/backend/Protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mopo::backend {
namespace {

// Replies of a faulty or hostile server: members the client reads leniently carry the wrong kind of
// value. Each parses without throwing and falls back to the member's default.
TEST(BackendProtocol, RepliesWithMembersOfTheWrongKindFallBackInsteadOfThrowing) {
  const std::vector<std::string> replies = {
      R"({"error":"x","message":7})",
      R"({"ticket":"t","playerId":"one","created":1,"expiresAt":[]})",
      R"({"entries":[{"rank":"first","value":95}],"statistic":{},"version":"v","total":1.5})",
      R"({"refused":[{"name":"wheelie","reason":3,"message":null}]})",
  };
  for (const std::string& text : replies) {
    SCOPED_TRACE(text);
    const Json j = Json::parse(text);
    Error error;
    LoginReply login;
    LeaderboardReply board;
    StatisticsReply stats;
    EXPECT_NO_THROW({
      parseReply(j, error);
      parseReply(j, login);
      parseReply(j, board);
      parseReply(j, stats);
    });
  }
  Error error;
  ASSERT_TRUE(parseReply(Json::parse(R"({"error":"x","message":7})"), error));
  EXPECT_EQ(error.code, "x");
  EXPECT_EQ(error.message, "");
  LeaderboardReply board;
  ASSERT_TRUE(parseReply(Json::parse(R"({"entries":[{"rank":"first","value":95}],"total":1.5})"), board));
  ASSERT_EQ(board.entries.size(), 1u);
  EXPECT_EQ(board.entries[0].rank, 0);
  EXPECT_EQ(board.entries[0].value, 95);
  EXPECT_EQ(board.total, 0);
}

}  // namespace
}  // namespace mopo::backend

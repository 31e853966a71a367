// The runtime offers the back-end client only when it has an address, and the back-end gives the daily
// bonus its date unless a date address of its own is set.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/net/backend/BackendClient.h"
#include "game/garage/DateSourceConfig.h"
#include "scenes/GameRuntime.h"

namespace mopo {
namespace {

TEST(RuntimeBackend, ClientAndDateSourceFollowTheAddresses) {
  struct Case {
    std::optional<std::string> backend;
    std::optional<std::string> date;
    std::string title;
    bool client;
    std::string dateUrl;
  };
  const std::string builtIn(DateSourceConfig::defaultUrl);
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, "mopo", false, builtIn},
      {"http://127.0.0.1:9", std::nullopt, "mopo", true, "http://127.0.0.1:9"},
      {"http://127.0.0.1:9", "http://127.0.0.1:7/", "other", true, "http://127.0.0.1:7/"},
      {std::nullopt, "http://127.0.0.1:7/", "mopo", false, "http://127.0.0.1:7/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.backend.value_or("(no back-end)") + " / " + c.date.value_or("(no date address)"));
    RuntimeConfig config;
    config.backendUrl = c.backend;
    config.dateUrl = c.date;
    config.title = c.title;
    GameRuntime runtime(config);
    auto* client = runtime.engine().services().get<net::BackendClient>();
    EXPECT_EQ(client != nullptr, c.client);
    EXPECT_EQ(client, runtime.backend());
    if (client) {
      EXPECT_EQ(client->title(), c.title);
    }
    const auto* date = runtime.engine().services().get<DateSourceConfig>();
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->url, c.dateUrl);
  }
}

}  // namespace
}  // namespace mopo

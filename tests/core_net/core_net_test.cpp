// The core and the service clients work on their own, as a server links them: scenes step, routines
// wait and requests answer on the main thread with no physics world, window or sound device.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/net/HttpGet.h"
#include "tests/support/LoopbackHttpServer.h"

namespace mopo {
namespace {

// Asks the server once at start, counts its steps and ends a routine after half a second.
class Asker : public Component {
  MOPO_COMPONENT(Asker)
 public:
  std::string url;
  int steps = 0;
  bool waited = false;
  std::optional<int> status;

  void start() override {
    engine().services().get<net::HttpGet>()->get(
        url, [this](const net::HttpResponse& r) { status = r.status; }, this);
    startRoutine(waitHalfASecond());
  }
  void fixedUpdate() override { ++steps; }
  Routine waitHalfASecond() {
    co_await wait(0.5f);
    waited = true;
  }
};

const TypeInfo& Asker::staticType() {
  static const TypeInfo t = TypeBuilder<Asker>("Asker").build();
  return t;
}

TEST(CoreAndNet, RunScenesAndRequestsWithoutPhysicsOrMedia) {
  test::LoopbackHttpServer server([](const std::string& path) -> std::optional<std::string> {
    if (path == "/hello") return test::LoopbackHttpServer::response(200, {}, "hi");
    return std::nullopt;
  });
  Engine engine;
  net::HttpGet http(engine);
  engine.services().provide(&http);
  Asker* asker = nullptr;
  engine.registerScene(0, "server", [&](Scene& s) {
    asker = &s.createObject("asker").addComponent<Asker>();
    asker->url = server.url("/hello");
  });
  ASSERT_TRUE(engine.loadSceneNow(0));

  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (int frame = 0; frame < 60 || (!asker->status && std::chrono::steady_clock::now() < limit); ++frame) {
    engine.frame(1.f / 60.f);
    if (frame >= 60) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(asker->status, std::optional<int>(200));
  EXPECT_TRUE(asker->waited);
  EXPECT_GE(asker->steps, 49) << "one second of frames runs its physics steps without a world";
}

}  // namespace
}  // namespace mopo

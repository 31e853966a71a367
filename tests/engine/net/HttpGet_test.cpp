/*
 * Runs HttpGet over real sockets against a small server on the loopback interface. A request
 * started with get() works in the background, and its handler runs only while the engine runs
 * frames, so the tests pump frames with runUntil() until the Outcome filled by recordInto() shows
 * what they wait for. The server's replies come from paths(), where an unknown path stalls without
 * an answer. The client hooks into the engine, so each test creates the engine first and destroys
 * it last of the two.
 */
#include "engine/net/HttpGet.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "tests/support/LoopbackHttpServer.h"

namespace mopo::net {
namespace {

using Clock = std::chrono::steady_clock;
using test::LoopbackHttpServer;

// Runs frames until done() or the real-time limit; returns how long it took.
double runUntil(Engine& engine, const std::function<bool()>& done, double limitSeconds = 5) {
  // Limits are measured in real time, because network time-outs do not follow the frame step.
  // Reaching the limit is not reported as a failure, so callers check the result themselves.
  const auto start = Clock::now();
  while (!done() && std::chrono::duration<double>(Clock::now() - start).count() < limitSeconds) {
    engine.frame(1.f / 60.f);
    // Gives the server and the request time to work between frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A loopback port with nothing listening on it.
int closedPort() {
  // The address leaves the port at 0, so the system picks a free one; getsockname() reads it back,
  // and closing the socket leaves nothing listening there.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  // The port is stored in network byte order.
  return ntohs(addr.sin_port);
}

LoopbackHttpServer::Responder paths() {
  return [](const std::string& path) -> std::optional<std::string> {
    // The upper-case name and the extra spaces are there for the tests of case-blind lookup and
    // trimming.
    if (path == "/ok")
      return LoopbackHttpServer::response(200, {"DATE: Tue, 22 Dec 2026 22:41:48 GMT", "X-Two:  spaced  "},
                                          "hello");
    if (path == "/missing") return LoopbackHttpServer::response(404, {}, "nothing here");
    // X-Old exists only on the redirect, so finding it in a result would mean that headers of an
    // earlier response were kept.
    if (path == "/moved") return LoopbackHttpServer::response(302, {"Location: /ok", "X-Old: 1"});
    return std::nullopt;  // stall
  };
}

struct Outcome {
  // Stays empty until the handler has run.
  std::optional<HttpResponse> response;
  std::thread::id thread;
  // A count instead of a flag, so a handler that runs twice is noticed.
  int calls = 0;
};

// The handler keeps a reference, so the Outcome must live for as long as the handler may still
// run.
HttpHandler recordInto(Outcome& out) {
  return [&out](const HttpResponse& r) {
    out.response = r;
    out.thread = std::this_thread::get_id();
    ++out.calls;
  };
}

struct AnswerCase {
  const char* name;
  const char* path;
  int status;
  const char* body;
  const char* date;  // nullptr: no such header
};

class HttpGetAnswers : public ::testing::TestWithParam<AnswerCase> {};

// Any answer counts as completed; only the final response's headers are kept, names in any case.
TEST_P(HttpGetAnswers, CarryStatusHeadersAndBodyToTheMainThread) {
  const AnswerCase c = GetParam();
  LoopbackHttpServer server(paths());
  Engine engine;
  HttpGet http(engine);
  Outcome out;
  http.get(server.url(c.path), recordInto(out));
  // Even a very fast answer has to wait for a frame, so nothing can have been delivered yet.
  EXPECT_EQ(out.calls, 0) << "never inside get()";
  // A request counts as pending from get() until it has finished and been dealt with in a frame.
  EXPECT_EQ(http.pending(), 1);

  runUntil(engine, [&] { return out.calls > 0; });
  ASSERT_EQ(out.calls, 1);
  const HttpResponse& r = *out.response;
  // This thread runs the frames, so the handler must have run here and not on a thread that does
  // the transfer.
  EXPECT_EQ(out.thread, std::this_thread::get_id());
  EXPECT_TRUE(r.completed) << r.error;
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.body, c.body);
  if (c.date) {
    // The server sent the name as DATE; both spellings must find it.
    EXPECT_EQ(r.header("date"), std::optional<std::string>(c.date));
    EXPECT_EQ(r.header("Date"), r.header("date"));
  } else {
    EXPECT_FALSE(r.header("date"));
  }
  EXPECT_FALSE(r.header("x-old")) << "headers of a redirect are not kept";
  EXPECT_EQ(http.pending(), 0);
  // The condition is never true, so this runs frames for the full 0.05 s and gives a second call
  // the chance to show up.
  runUntil(
      engine, [] { return false; }, 0.05);
  EXPECT_EQ(out.calls, 1) << "a handler runs once";
}

// The redirected case expects the status, body and date of /ok, which shows that the redirect was
// followed.
INSTANTIATE_TEST_SUITE_P(
    Paths, HttpGetAnswers,
    ::testing::Values(AnswerCase{"Ok", "/ok", 200, "hello", "Tue, 22 Dec 2026 22:41:48 GMT"},
                      AnswerCase{"NotFound", "/missing", 404, "nothing here", nullptr},
                      AnswerCase{"Redirected", "/moved", 200, "hello", "Tue, 22 Dec 2026 22:41:48 GMT"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpGet, TrimsHeaderValues) {
  LoopbackHttpServer server(paths());
  Engine engine;
  HttpGet http(engine);
  Outcome out;
  http.get(server.url("/ok"), recordInto(out));
  runUntil(engine, [&] { return out.calls > 0; });
  ASSERT_TRUE(out.response);
  // The server sent two spaces on each side of the value.
  EXPECT_EQ(out.response->header("x-two"), std::optional<std::string>("spaced"));
}

// A server that accepts and never answers fails the request at the time-out, not later.
TEST(HttpGet, StalledServerFailsAtTheTimeOut) {
  LoopbackHttpServer server(paths());
  Engine engine;
  HttpGet http(engine);
  EXPECT_FLOAT_EQ(http.timeoutSeconds, 10.f);
  // Lowered from the default of 10 s before the request starts, to keep the test short.
  http.timeoutSeconds = 0.3f;
  Outcome out;
  const auto start = Clock::now();
  http.get(server.url("/stall"), recordInto(out));
  runUntil(engine, [&] { return out.calls > 0; });
  const double took = std::chrono::duration<double>(Clock::now() - start).count();
  ASSERT_EQ(out.calls, 1);
  EXPECT_FALSE(out.response->completed);
  EXPECT_TRUE(out.response->timedOut);
  EXPECT_FALSE(out.response->error.empty());
  // The lower bound sits just under 0.3 s to allow for timer rounding. The upper one leaves room
  // for a slow machine but is far below the default time-out.
  EXPECT_GE(took, 0.29);
  EXPECT_LT(took, 2.5);
  // The request did reach the server, and it was not sent again after the time-out.
  EXPECT_EQ(server.requests(), 1);
}

struct FailureCase {
  const char* name;
  // A std::string because the refused address is put together at run time from a free port.
  std::string url;
};

// Requests that cannot reach any server fail at once, without waiting for the time-out.
TEST(HttpGet, UnreachableAddressesFailWithAReason) {
  Engine engine;
  HttpGet http(engine);
  // In turn: a port with no listener, an IPv6 address whose bracket is never closed, a scheme
  // other than HTTP, and no address at all.
  for (const FailureCase& c :
       {FailureCase{"refused", "http://127.0.0.1:" + std::to_string(closedPort()) + "/"},
        FailureCase{"malformed", "http://[::1"}, FailureCase{"other scheme", "file:///etc/hostname"},
        FailureCase{"empty", ""}}) {
    SCOPED_TRACE(c.name);
    Outcome out;
    http.get(c.url, recordInto(out));
    const double took = runUntil(engine, [&] { return out.calls > 0; });
    ASSERT_EQ(out.calls, 1);
    EXPECT_FALSE(out.response->completed);
    // A caller can tell these failures from a time-out, and the error text gives the reason.
    EXPECT_FALSE(out.response->timedOut);
    EXPECT_FALSE(out.response->error.empty());
    // The time-out is still at its default of 10 s here, so finishing within 2 s shows that it was
    // not waited for.
    EXPECT_LT(took, 2.0);
  }
}

// Several requests in flight at once each get their own answer.
TEST(HttpGet, ConcurrentRequestsAnswerIndependently) {
  LoopbackHttpServer server(paths());
  Engine engine;
  HttpGet http(engine);
  // Long enough for the two quick answers to arrive before the stalled request gives up.
  http.timeoutSeconds = 0.5f;
  Outcome stalled, ok, missing;
  // The stalled request goes first, so a client that handled requests one after another would hold
  // back the other two.
  http.get(server.url("/stall"), recordInto(stalled));
  http.get(server.url("/ok"), recordInto(ok));
  http.get(server.url("/missing"), recordInto(missing));
  runUntil(engine, [&] { return ok.calls && missing.calls; });
  EXPECT_EQ(stalled.calls, 0) << "a stalled request holds up no other";
  ASSERT_TRUE(ok.response && missing.response);
  EXPECT_EQ(ok.response->status, 200);
  EXPECT_EQ(missing.response->status, 404);
  runUntil(engine, [&] { return stalled.calls > 0; });
  EXPECT_TRUE(stalled.response && stalled.response->timedOut);
}

// A handler tied to an owner is dropped once the owner is gone; the request still finishes.
TEST(HttpGet, HandlerOfAGoneOwnerIsDropped) {
  LoopbackHttpServer server(paths());
  Engine engine;
  HttpGet http(engine);
  Outcome out;
  auto owner = std::make_unique<Tracked>();
  http.get(server.url("/ok"), recordInto(out), owner.get());
  // No frame has run since get(), so the handler cannot have been called before its owner goes.
  owner.reset();
  // Waits on pending() because the handler, and with it the call count, is expected never to move.
  runUntil(engine, [&] { return http.pending() == 0; });
  EXPECT_EQ(http.pending(), 0);
  EXPECT_EQ(out.calls, 0);
}

// Shutting down with a request stuck on a stalled server neither waits for its time-out nor runs its
// handler, and the engine goes on running frames without the client.
TEST(HttpGet, DestroyingTheClientCancelsWhatIsInFlight) {
  LoopbackHttpServer server(paths());
  Engine engine;
  Outcome out;
  // Held by pointer so that the client can be destroyed while the engine and the Outcome live on.
  auto http = std::make_unique<HttpGet>(engine);
  http->get(server.url("/stall"), recordInto(out));
  // Waits until the server has the request, so that the client is destroyed with a transfer really
  // under way.
  runUntil(engine, [&] { return server.requests() > 0; });
  const auto start = Clock::now();
  http.reset();
  // Well below the default time-out of 10 s, which the destructor would otherwise sit through.
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.0);
  // Runs frames with the client gone; neither a late result nor a leftover hook may call the
  // handler.
  runUntil(
      engine, [] { return false; }, 0.05);
  EXPECT_EQ(out.calls, 0);
}

}  // namespace
}  // namespace mopo::net

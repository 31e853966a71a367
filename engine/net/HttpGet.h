#pragma once
// HTTP GET requests that run in the background and answer on the main thread.
//
//   auto* http = engine.services().get<net::HttpGet>();
//   http->get("http://127.0.0.1:8780/", [](const net::HttpResponse& r) { ... }, this);
//
// One worker thread (libcurl's multi interface) carries every request; the engine's input phase runs the
// handlers of the requests that have completed since the last frame, in the order they completed. A
// request that takes longer than its time-out fails, so a stalled server never leaves a caller waiting.
// A handler tied to an owner (a component, an object) is dropped when the owner is gone by then.
// Destroying the client cancels whatever is still in flight; those handlers never run.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mopo {
class Engine;
class Tracked;
}  // namespace mopo

namespace mopo::net {

struct HttpResponse {
  // True when a response arrived, whatever its status; false when the request failed on the way
  // (no connection, bad address, timed out, cancelled).
  bool completed = false;
  bool timedOut = false;
  int status = 0;     // the HTTP status code of the final response
  std::string error;  // why the request failed; empty when it completed
  // Header lines of the final response in the order received; names in lower case, values trimmed.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name (any case), or nothing.
  std::optional<std::string> header(std::string_view name) const;
};

using HttpHandler = std::function<void(const HttpResponse&)>;

class HttpGet {
 public:
  static constexpr float kDefaultTimeoutSeconds = 10.f;

  // Hooks the handler delivery into the engine's input phase; the client may be destroyed before or
  // after the engine.
  explicit HttpGet(Engine& engine);
  ~HttpGet();
  HttpGet(const HttpGet&) = delete;
  HttpGet& operator=(const HttpGet&) = delete;

  // Seconds a request may take from start to the end of its body before it fails as timed out.
  float timeoutSeconds = kDefaultTimeoutSeconds;

  // Starts a GET of url. The handler runs once, on the main thread, in a later frame's input phase
  // (never inside this call). With an owner, the handler is skipped when the owner is gone by then.
  void get(std::string url, HttpHandler handler, const Tracked* owner = nullptr);

  // Runs the handlers of completed requests now; the engine's input hook calls this every frame.
  void runCompleted();
  // Requests started whose handler has not run (or been dropped) yet.
  int pending() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace mopo::net

#pragma once
// The game's client for its back-end (mopo-server): login, statistics (each value with the replay of
// its run), boards, the replays of board rows, display name and user data, as JSON over HTTP on libcurl.
//
//   net::BackendClient backend(engine, "http://127.0.0.1:8780");
//   backend.setTitle("mopo");
//   backend.login(id, true, [](const backend::LoginReply&) { ... }, [](const backend::Error& e) { ... });
//
// Requests go out one after another over one kept-alive connection, on a worker thread; their
// handlers run on the main thread in the engine's input phase, in the order the requests completed
// (which, on one connection, is the order they were sent), never inside the call that sent them.
// A request with no answer within the time-out fails with the error code "timeout"; a failure
// without an answer from the server has the code "network" (or "bad_reply" for an unreadable one).
// Nothing is retried. The ticket of the latest successful login is sent with every later request.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/backend/Protocol.h"

namespace mopo {
class Engine;
class Tracked;
}  // namespace mopo

namespace mopo::net {

class BackendClient {
 public:
  static constexpr float kDefaultTimeoutSeconds = 10.f;
  template <typename T>
  using Success = std::function<void(const T&)>;
  using Failure = std::function<void(const backend::Error&)>;

  // Hooks handler delivery into the engine's input phase; the client may be destroyed before or after
  // the engine. Destroying it drops what is still in flight: those handlers never run.
  BackendClient(Engine& engine, std::string baseUrl);
  ~BackendClient();
  BackendClient(const BackendClient&) = delete;
  BackendClient& operator=(const BackendClient&) = delete;

  // Seconds from sending a request to the end of its answer before it fails as "timeout".
  float timeoutSeconds = kDefaultTimeoutSeconds;

  void setTitle(std::string title) { title_ = std::move(title); }
  const std::string& title() const { return title_; }
  // True once a login has succeeded in this run; later requests carry its ticket.
  bool loggedIn() const { return !ticket_.empty(); }

  // Every call takes an optional owner: when it is gone by the time the answer arrives, neither
  // handler runs. A non-empty `supersede` key drops the handlers of every earlier request with the
  // same key that has not been handled yet: a later board load replaces one still in flight.
  void login(const std::string& customId, bool create, Success<backend::LoginReply> ok, Failure failed,
             const Tracked* owner = nullptr);
  void updateStatistics(const std::vector<backend::StatisticUpdate>& statistics, Success<backend::Json> ok,
                        Failure failed, const Tracked* owner = nullptr);
  void leaderboard(const std::string& statistic, int start, int count, Success<backend::LeaderboardReply> ok,
                   Failure failed, const Tracked* owner = nullptr, const std::string& supersede = "");
  // The same with every field of the request, a past version of a restarting board among them.
  void leaderboard(const backend::LeaderboardRequest& request, Success<backend::LeaderboardReply> ok, Failure failed,
                   const Tracked* owner = nullptr, const std::string& supersede = "");
  void updateDisplayName(const std::string& name, Success<backend::Json> ok, Failure failed,
                         const Tracked* owner = nullptr);
  void updateUserData(const std::map<std::string, std::string>& data, Success<backend::Json> ok, Failure failed,
                      const Tracked* owner = nullptr);
  void userData(Success<backend::UserDataReply> ok, Failure failed, const Tracked* owner = nullptr);
  // The replay stored with a row of the current board of `statistic`: by its rank (1-based) there.
  // A row whose record has none fails with the code "no_replay".
  void replay(const std::string& statistic, std::int64_t rank, Success<backend::ReplayReply> ok, Failure failed,
              const Tracked* owner = nullptr);

  // Runs the handlers of completed requests now; the engine's input hook calls this every frame.
  void runCompleted();
  // Requests sent whose handler has not run (or been dropped) yet.
  int pending() const;
  // TCP connections opened so far; stays at 1 while the server keeps the connection alive.
  long connectionsOpened() const;

 private:
  struct Shared;
  struct Job;
  using Handler = std::function<void(int status, const backend::Json& body, const backend::Error* failure)>;
  void send(const char* path, backend::Json body, Handler handler, const Tracked* owner, const std::string& supersede);

  std::string baseUrl_;
  std::string title_ = "mopo";
  std::string ticket_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace mopo::net

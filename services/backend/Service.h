#pragma once
// The back-end's requests, independent of the HTTP server that carries them: a path, a JSON body, the
// ticket header and the caller's address in; a status and a JSON body out. Login, statistics, boards,
// display names and user data for the titles it was started with.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/net/backend/Protocol.h"
#include "services/backend/Boards.h"
#include "services/backend/CheckPool.h"
#include "services/backend/CheckPoolProcess.h"
#include "services/backend/Clock.h"
#include "services/backend/RateLimiter.h"
#include "services/backend/Storage.h"

namespace mopo::backend {

struct ServiceConfig {
  std::vector<std::string> titles{"mopo"};
  // Requests a second per ticket and per address, with bursts of twice that; 0 switches a limit off.
  double ticketRate = 20;
  double addressRate = 200;
  // How often a process sharing its database with others reads their writes.
  int followMs = 200;
  // Checks every statistic value against the replay sent with it before storing it; the boards then
  // show only checked values. Without one, values are stored as sent (tests of the rest of the service).
  RecordChecker* checker = nullptr;
  // With it, the checks run in `checkThreads` child processes started so (each driven by a thread of
  // the pool) and `checker` is not called; without it, on `checkThreads` threads calling `checker`.
  std::optional<CheckProcess> checkProcess;
  int checkThreads = 4;
  std::size_t checkQueue = 256;  // checks waiting for a thread beyond those running; more are refused as busy
};

struct ServiceRequest {
  std::string path;
  std::string body;
  std::string authorization;  // the Authorization header, "Bearer <ticket>"
  std::string address;        // the caller's IP address
};

struct ServiceReply {
  int status = 200;
  std::string body;
};

class Service {
 public:
  // Loads the display names and the current boards from storage.
  Service(Storage& storage, const Clock& clock, ServiceConfig config);
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  ServiceReply handle(const ServiceRequest& request);

  // Reads the other processes' writes now (the follower thread does it every followMs).
  void follow();

 private:
  struct Session {
    std::int64_t player = 0;
    std::string title;
    std::int64_t expiresAt = 0;
    std::string ticketHash;
  };

  ServiceReply route(const ServiceRequest& request);
  ServiceReply login(const Json& body);
  ServiceReply updateStatistics(const Session& s, const Json& body);
  ServiceReply leaderboard(const Session& s, const Json& body);
  ServiceReply updateDisplayName(const Session& s, const Json& body);
  ServiceReply updateUserData(const Session& s, const Json& body);
  ServiceReply userData(const Session& s);
  ServiceReply replay(const Session& s, const Json& body);
  // The values of an update that may be stored; the others go into `refused`, logged.
  std::vector<StatWrite> checked(const Session& s, std::vector<StatWrite> writes, std::vector<Refusal>& refused);

  std::optional<Session> authenticate(const std::string& authorization);
  std::optional<std::int64_t> cachedAccount(const std::string& key);
  void remember(const std::string& ticketHash, const Session& s);
  std::optional<std::string> nameOf(std::int64_t player);
  void setName(std::int64_t player, const std::optional<std::string>& name);
  void warmUp();
  void backgroundLoop();

  Storage& storage_;
  const Clock& clock_;
  ServiceConfig config_;
  Boards boards_;
  std::unique_ptr<CheckPool> checks_;
  RateLimiter perTicket_;
  RateLimiter perAddress_;
  std::string info_;

  std::shared_mutex sessionsMutex_;
  std::unordered_map<std::string, Session> sessions_;  // by ticket hash
  std::shared_mutex accountsMutex_;
  std::unordered_map<std::string, std::int64_t> accounts_;  // by title and identifier hash
  std::shared_mutex namesMutex_;
  std::unordered_map<std::int64_t, std::string> names_;
  std::atomic<std::uint64_t> namesChanges_{0};

  // The rows of top pages (start 0), kept while neither the board nor any name has changed: a hot
  // top-10 is asked far more often than it changes.
  struct CachedRows {
    std::uint64_t boardChanges = 0;
    std::uint64_t namesChanges = 0;
    std::string json;
  };
  std::string topRows(const Board& board, int count);
  std::shared_mutex rowsMutex_;
  std::unordered_map<std::uint64_t, CachedRows> rows_;  // by board id * 128 + count

  std::mutex followMutex_;
  std::int64_t followedSeq_ = 0;

  std::mutex stopMutex_;
  std::condition_variable stopWake_;
  bool stopping_ = false;
  std::thread background_;
};

// The constant reply of /v1/info: what the server speaks and the limits it checks.
std::string infoBody();

}  // namespace mopo::backend

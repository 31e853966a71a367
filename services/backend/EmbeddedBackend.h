#pragma once
// The back-end inside another program (the game, tests): a SQLite file, a service and its HTTP server
// on 127.0.0.1 at a free port. The game starts one when no back-end address is configured, so its
// boards work on one computer with no set-up.
#include <memory>
#include <string>
#include <vector>

#include "services/backend/Service.h"

namespace mopo::backend {

class HttpServer;
class SqliteStorage;

class EmbeddedBackend {
 public:
  // Opens (or creates) the file and starts serving; running() says whether both worked, and the reason
  // for a failure is in the server's log.
  explicit EmbeddedBackend(const std::string& dbPath, ServiceConfig config = {}, int threads = 8);
  ~EmbeddedBackend();
  EmbeddedBackend(const EmbeddedBackend&) = delete;
  EmbeddedBackend& operator=(const EmbeddedBackend&) = delete;

  bool running() const { return running_; }
  // "http://127.0.0.1:PORT"; empty when not running.
  std::string url() const;

 private:
  SystemClock clock_;
  std::unique_ptr<SqliteStorage> storage_;
  std::unique_ptr<Service> service_;
  std::unique_ptr<HttpServer> http_;
  bool running_ = false;
};

}  // namespace mopo::backend

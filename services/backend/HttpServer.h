#pragma once
// Serves a Service over HTTP/1.1 (cpp-httplib) on one address and port. Every answer carries a Date
// header, so the server is also the game's date source. Small JSON replies must not wait for Nagle's
// algorithm, so TCP_NODELAY is on; each open keep-alive connection holds a worker, so the pool must be
// at least as large as the connections expected at once.
#include <memory>
#include <string>
#include <thread>

namespace mopo::backend {

class Service;

struct HttpServerConfig {
  std::string host = "127.0.0.1";
  int port = 8780;  // 0 picks a free port
  int threads = 64;
};

class HttpServer {
 public:
  HttpServer(Service& service, HttpServerConfig config);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds; false (with the reason logged) when the address cannot be used.
  bool bind();
  // Serves until stop(); bind() first.
  void run();
  // Binds and serves on a thread of its own; false when it could not bind.
  bool start();
  void stop();

  int port() const { return port_; }
  std::string url() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  HttpServerConfig config_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace mopo::backend

/*
 * Stacks a SQLite store, the service over it and an HTTP server over that. Each layer is given the
 * one below, so they are built from the bottom up and torn down from the top.
 */
#include "services/backend/EmbeddedBackend.h"

#include "services/backend/HttpServer.h"
#include "services/backend/Log.h"
#include "services/backend/SqliteStorage.h"

namespace mopo::backend {

EmbeddedBackend::EmbeddedBackend(const std::string& dbPath, ServiceConfig config, int threads) {
  try {
    storage_ = std::make_unique<SqliteStorage>(dbPath);
    service_ = std::make_unique<Service>(*storage_, clock_, std::move(config));
  } catch (const std::exception& e) {
    logLine(std::string("the embedded back-end cannot open its storage: ") + e.what());
    // running_ stays false and http_ null, which is why url() tests running_ before it touches
    // http_.
    return;
  }
  http_ = std::make_unique<HttpServer>(*service_, HttpServerConfig{"127.0.0.1", 0, threads});
  running_ = http_->start();
}

EmbeddedBackend::~EmbeddedBackend() {
  http_.reset();  // no request is in the service once the server has stopped
  service_.reset();
  storage_.reset();
}

std::string EmbeddedBackend::url() const { return running_ ? http_->url() : std::string(); }

}  // namespace mopo::backend

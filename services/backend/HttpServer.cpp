/*
 * Puts the service behind an httplib server. The constructor sets the limits and routes; start()
 * binds and then runs the listen loop on a thread of its own, while bind() followed by run() keeps
 * it on the caller's. A request is turned into a ServiceRequest, answered by the service on a pool
 * worker and sent back as JSON.
 */
#include "services/backend/HttpServer.h"

#include <httplib.h>

#include <chrono>
#include <ctime>

#include "engine/net/backend/Protocol.h"
#include "services/backend/Log.h"
#include "services/backend/Service.h"

namespace mopo::backend {
namespace {

// The Date header in the form HTTP asks for, computed once a second per worker.
const std::string& httpDate() {
  // Each thread keeps its own copy, so no lock is needed and the text is formatted again only when
  // the second changes.
  thread_local std::time_t last = 0;
  thread_local std::string text;
  const std::time_t now = std::time(nullptr);
  if (now != last || text.empty()) {
    last = now;
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    text = buf;
  }
  return text;
}

void sendJson(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_content(body, "application/json");
}

}  // namespace

struct HttpServer::Impl {
  httplib::Server server;
};

HttpServer::HttpServer(Service& service, HttpServerConfig config)
    : impl_(std::make_unique<Impl>()), config_(std::move(config)) {
  auto& s = impl_->server;
  const int threads = std::max(1, config_.threads);
  // httplib takes ownership of the pool and deletes it when listening ends.
  s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  s.set_tcp_nodelay(true);
  s.set_keep_alive_max_count(1'000'000);
  // An idle keep-alive connection holds its worker: let it go after a few quiet seconds.
  s.set_keep_alive_timeout(5);
  s.set_read_timeout(10, 0);
  s.set_write_timeout(10, 0);
  // The largest body of any request; the service checks each request's own limit.
  s.set_payload_max_length(kMaxStatisticsBodyBytes);

  // Holds the service by reference, so the service must outlive the server.
  auto serve = [&service](const httplib::Request& req, httplib::Response& res) {
    ServiceRequest r{req.path, req.body, req.get_header_value("Authorization"), req.remote_addr};
    ServiceReply out = service.handle(r);
    sendJson(res, out.status, out.body);
  };
  s.Post(R"(/v1/.*)", serve);
  s.Get(path::kInfo, serve);
  s.Get("/", serve);
  // httplib calls this for a status of 400 or above, so a body the service already wrote is left
  // alone; an empty one, such as an unmatched route's 404, gets an error built from the status.
  s.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return;
    Error e{res.status, code::kNotFound, "no such request", req.path.substr(0, 64)};
    if (res.status == 413) e = {413, code::kBodyTooLarge, "the body is over 512 KiB", ""};
    else if (res.status == 400) e = {400, code::kBadRequest, "the request could not be read", ""};
    else if (res.status != 404) e = {res.status, code::kInvalidArgument, "the request was refused", ""};
    sendJson(res, res.status, toJson(e).dump());
    if (!res.has_header("Date")) res.set_header("Date", httpDate());
  });
  s.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.has_header("Date")) res.set_header("Date", httpDate());
  });
}

HttpServer::~HttpServer() { stop(); }

bool HttpServer::bind() {
  auto& s = impl_->server;
  // Port 0 lets the system pick a free port, which url() then reports; a failed bind leaves -1.
  port_ = config_.port == 0 ? s.bind_to_any_port(config_.host) : (s.bind_to_port(config_.host, config_.port) ? config_.port : -1);
  if (port_ <= 0) {
    logLine("cannot listen on " + config_.host + ":" + std::to_string(config_.port));
    return false;
  }
  return true;
}

// Blocks until stop(), and needs a successful bind() first.
void HttpServer::run() { impl_->server.listen_after_bind(); }

bool HttpServer::start() {
  if (!bind()) return false;
  thread_ = std::thread([this] { run(); });
  // Connections queue on the bound socket meanwhile; waiting keeps stop() from racing the start.
  for (int i = 0; i < 2000 && !impl_->server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

// Ending the listen loop first lets the join finish. The joinable test covers a second call, such
// as the destructor's, and a server run without start().
void HttpServer::stop() {
  impl_->server.stop();
  if (thread_.joinable()) thread_.join();
}

std::string HttpServer::url() const { return "http://" + config_.host + ":" + std::to_string(port_); }

}  // namespace mopo::backend

#pragma once
// A tiny HTTP server on 127.0.0.1 for tests of the HTTP client: it answers each request with whatever
// the test's responder returns for the request path, or holds the connection open without a word (a
// stalled server) when the responder returns nothing. One thread, stopped by the destructor.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace mopo::test {

class LoopbackHttpServer {
 public:
  // The whole response (status line, headers, body) for a path, or nothing to stall.
  using Responder = std::function<std::optional<std::string>(const std::string& path)>;

  explicit LoopbackHttpServer(Responder responder) : responder_(std::move(responder)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listen_ < 0) throw std::runtime_error("socket");
    int yes = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 16) != 0)
      throw std::runtime_error("bind/listen");
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }

  ~LoopbackHttpServer() {
    stop_ = true;
    thread_.join();
    for (int fd : stalled_) ::close(fd);
    ::close(listen_);
  }

  int port() const { return port_; }
  std::string url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int requests() const { return requests_.load(); }

  // A complete response with a body and the given extra header lines ("Name: value").
  static std::string response(int status, const std::vector<std::string>& headers,
                              const std::string& body = "") {
    std::string r = "HTTP/1.1 " + std::to_string(status) + " X\r\n";
    for (const auto& h : headers) r += h + "\r\n";
    r += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return r;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) continue;
      std::string path = readRequestPath(fd);
      ++requests_;
      std::optional<std::string> answer = responder_(path);
      if (!answer) {
        stalled_.push_back(fd);  // never answered; closed when the server stops
        continue;
      }
      std::size_t sent = 0;
      while (sent < answer->size()) {
        ssize_t n = ::send(fd, answer->data() + sent, answer->size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::shutdown(fd, SHUT_WR);
      ::close(fd);
    }
  }

  // Reads up to the end of the request head (2 s at most) and returns the path of its first line.
  std::string readRequestPath(int fd) {
    std::string head;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    char buf[1024];
    while (head.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline &&
           !stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      head.append(buf, static_cast<std::size_t>(n));
    }
    const auto a = head.find(' ');
    const auto b = a == std::string::npos ? a : head.find(' ', a + 1);
    return b == std::string::npos ? std::string() : head.substr(a + 1, b - a - 1);
  }

  Responder responder_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::vector<int> stalled_;
  std::thread thread_;
};

}  // namespace mopo::test

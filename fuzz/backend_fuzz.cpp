// Fuzzes the back-end's JSON handlers and the client's reply parsers. The first byte picks the
// request (and whether it carries a valid ticket); the rest is its body. Every answer must be a JSON
// object that the client's parsers read without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/net/backend/Protocol.h"
#include "services/backend/Clock.h"
#include "services/backend/Service.h"
#include "services/backend/SqliteStorage.h"

namespace {

using namespace mopo::backend;

struct Target {
  std::string dir;
  std::unique_ptr<SqliteStorage> storage;
  ManualClock clock{1'798'000'000'000};
  std::unique_ptr<Service> service;
  std::string ticket;

  Target() {
    // In memory where the system offers it: every write is a commit, and tmpfs makes them cheap.
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/mopo-fuzz-XXXXXX";
    dir = mkdtemp(pattern.data()) ? pattern : base;
    storage = std::make_unique<SqliteStorage>(dir + "/fuzz.db");
    ServiceConfig config;
    config.ticketRate = config.addressRate = 0;
    service = std::make_unique<Service>(*storage, clock, config);
    ServiceReply r = service->handle({path::kLogin, R"({"title":"mopo","customId":"fuzz-player","create":true})", "", ""});
    ticket = Json::parse(r.body)["ticket"].get<std::string>();
  }
  ~Target() {
    service.reset();
    storage.reset();
    std::filesystem::remove_all(dir);
  }
};

const char* const kPaths[] = {path::kLogin,       path::kStatistics,      path::kLeaderboard, path::kDisplayName,
                              path::kUserDataUpdate, path::kUserDataGet, path::kInfo,        "/v1/unknown"};

void readAsClient(const Json& body) {
  Error e;
  LoginReply l;
  LeaderboardReply b;
  UserDataReply u;
  parseReply(body, e);
  parseReply(body, l);
  parseReply(body, b);
  parseReply(body, u);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Target target;
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  ServiceRequest request;
  request.path = kPaths[pick % (sizeof kPaths / sizeof *kPaths)];
  if (pick & 0x80) request.authorization = "Bearer " + target.ticket;
  request.body.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  // Now and then the clock moves on, so boards restart and tickets run out as they would.
  if (pick == 0x7F) target.clock.advanceSeconds(6 * 3600);
  ServiceReply reply = target.service->handle(request);
  const Json body = Json::parse(reply.body, nullptr, false);
  if (!body.is_object()) std::abort();                            // every answer is a JSON object
  if ((reply.status >= 400) != body.contains("error")) std::abort();  // and errors say so
  readAsClient(body);
  // The client's parsers also meet the raw input as if a server had sent it.
  const Json raw = Json::parse(request.body, nullptr, false);
  if (!raw.is_discarded()) readAsClient(raw);
  return 0;
}

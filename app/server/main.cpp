// mopo-server: the game back-end (login, statistics, leaderboards, display names, user data) over
// HTTP/JSON on SQLite or a shared PostgreSQL, and the room service for online races on its own UDP port.
// Every record is checked by riding its replay again on the game's own simulation, headless.
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/server/ServerOptions.h"
#include "scenes/RecordCheck.h"
#include "services/backend/CheckPoolProcess.h"
#include "services/backend/Clock.h"
#include "services/backend/HttpServer.h"
#include "services/backend/Log.h"
#include "services/backend/PostgresStorage.h"
#include "services/backend/Service.h"
#include "services/backend/SqliteStorage.h"
#include "services/rooms/RoomService.h"

using namespace mopo;

namespace {

std::string checkText(const backend::ServiceConfig& c) {
  if (!c.checker && !c.checkProcess) return "";
  return ", checking records on " + std::to_string(c.checkThreads) +
         (c.checkProcess ? " processes" : " threads");
}

}  // namespace

int main(int argc, char** argv) {
  // A child started by the server's check pool: it checks records and nothing else.
  if (backend::isCheckWorker(argc, argv)) {
    ReplayRecordChecker checker;
    return backend::serveChecks(checker);
  }
  std::string error;
  auto options = server::parseServerOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "mopo-server: %s\n%s", error.c_str(), server::serverUsage());
    return 2;
  }
  if (options->help) {
    std::fputs(server::serverUsage(), stdout);
    return 0;
  }
  // Signals are taken by one thread that stops the server; every other thread is born with them blocked.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  std::unique_ptr<backend::Storage> storage;
  try {
    const auto sync = options->sync == "full" ? backend::Sync::Full : backend::Sync::Normal;
    if (options->storage == "postgres")
      storage = std::make_unique<backend::PostgresStorage>(options->dsn, sync, static_cast<std::size_t>(options->pgWriters));
    else storage = std::make_unique<backend::SqliteStorage>(options->db, sync);
  } catch (const std::exception& e) {
    backend::logLine(std::string("cannot open the storage: ") + e.what());
    return 1;
  }
  backend::SystemClock clock;
  backend::ServiceConfig config;
  config.titles = options->titles;
  config.ticketRate = options->rateTicket;
  config.addressRate = options->rateAddress;
  ReplayRecordChecker checker;
  config.checker = options->uncheckedRecords ? nullptr : &checker;
  // Processes by default: threads of one process slow each other's checks down (see CheckPool.h).
  if (options->checkThreads > 0) {
    config.checkThreads = options->checkThreads;
  } else {
    config.checkProcess = backend::CheckProcess{};
    config.checkThreads = options->checkProcesses;
  }
  if (options->uncheckedRecords) {
    backend::logLine("records are stored unchecked (--unchecked-records)");
    config.checkProcess.reset();
  }
  backend::Service service(*storage, clock, config);
  backend::HttpServer http(service, {options->host, options->port, options->threads});
  if (!http.bind()) return 1;

  std::unique_ptr<rooms::RoomService> roomService;
  if (options->roomsPort >= 0) {
    rooms::RoomServiceSettings settings;
    settings.bindAddress = options->host;
    settings.port = static_cast<std::uint16_t>(options->roomsPort);
    settings.log = [](std::string_view line) { backend::logLine(std::string(line)); };
    roomService = std::make_unique<rooms::RoomService>(settings);
    if (!roomService->start()) {
      backend::logLine("cannot start the room service: " + roomService->error());
      return 1;
    }
  }

  std::thread stopper([&] {
    int sig = 0;
    sigwait(&signals, &sig);
    http.stop();
  });
  // The first line on standard output says where the server listens, for scripts that pick port 0.
  std::printf("listening on %s\n", http.url().c_str());
  if (roomService) std::printf("rooms on udp %s:%u\n", options->host.c_str(), roomService->port());
  std::fflush(stdout);
  backend::logLine("serving " + std::to_string(options->threads) + " workers on " + http.url() + " with " +
                   options->storage + checkText(config));
  http.run();
  if (roomService) roomService->stop();
  if (stopper.joinable()) {
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
  }
  return 0;
}

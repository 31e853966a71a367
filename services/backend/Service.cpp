/*
 * Answers back-end requests: route applies the limits, finds the session and parses the body, then
 * hands it to one handler per path. Handlers that change something write to storage first and only
 * then update the boards, names, sessions and accounts held in memory, so a failed write leaves
 * those as they were. A background thread reads the changes of other processes when storage is
 * shared, and purges what has expired. The cached maps have a shared mutex each, as they are read
 * far more widely than written.
 */
#include "services/backend/Service.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "services/backend/Log.h"
#include "services/backend/Periods.h"
#include "services/backend/Secrets.h"

namespace mopo::backend {
namespace {

// Both caches are refilled from storage on a miss, so a full one is simply emptied.
constexpr std::size_t kMaxCachedSessions = 1'000'000;
constexpr std::size_t kMaxCachedAccounts = 1'000'000;
constexpr std::int64_t kPurgeEveryMs = 60'000;

ServiceReply reply(const Json& body, int status = 200) { return {status, body.dump()}; }
ServiceReply fail(const Error& e) { return {e.status, toJson(e).dump()}; }
ServiceReply fail(int status, const char* code, std::string message, std::string details = "") {
  return fail(Error{status, code, std::move(message), std::move(details)});
}

// The hash is hex digits only, so the last newline always parts it from the title and two
// different pairs cannot give one key.
std::string accountKey(const std::string& title, const std::string& idHash) { return title + '\n' + idHash; }

}  // namespace

// Built once by the constructor into info_ and sent as it stands from then on.
std::string infoBody() {
  return Json{{"service", "mopo-backend"},
              {"protocol", kProtocolVersion},
              {"limits",
               {{"bodyBytes", kMaxBodyBytes},
               {"statisticsBodyBytes", kMaxStatisticsBodyBytes},
               {"replayBytes", kMaxReplayBytes},
                {"customIdChars", {kMinCustomIdChars, kMaxCustomIdChars}},
                {"statisticNameBytes", kMaxStatisticNameBytes},
                {"statisticsPerUpdate", kMaxStatisticsPerUpdate},
                {"boardCount", {kMinBoardCount, kMaxBoardCount}},
                {"userDataKeys", kMaxUserDataKeys},
                {"userDataKeyBytes", kMaxUserDataKeyBytes},
                {"userDataValueBytes", kMaxUserDataValueBytes},
                {"displayNameChars", kMaxDisplayNameChars},
                {"ticketSeconds", kTicketLifetimeSeconds}}}}
      .dump();
}

namespace {

// Null means that nothing is checked: updateStatistics tests for it and then stores values as
// sent. The test here has to agree with the flag the constructor passes to boards_.
std::unique_ptr<CheckPool> checkPool(const ServiceConfig& c) {
  if (c.checkProcess)
    return std::make_unique<CheckPool>(processLanes(*c.checkProcess, c.checkThreads), c.checkQueue);
  if (c.checker) return std::make_unique<CheckPool>(*c.checker, c.checkThreads, c.checkQueue);
  return nullptr;
}

}  // namespace

// config is moved from first, so the later members read config_; that works because config_ is
// declared before them in the class. The storage and the clock are held by reference and must
// outlive the service.
Service::Service(Storage& storage, const Clock& clock, ServiceConfig config)
    : storage_(storage),
      clock_(clock),
      config_(std::move(config)),
      boards_(storage, config_.checker != nullptr || config_.checkProcess),
      checks_(checkPool(config_)),
      perTicket_(config_.ticketRate, config_.ticketRate * 2),
      perAddress_(config_.addressRate, config_.addressRate * 2),
      info_(infoBody()) {
  // Changes after this point are read by the follower, so nothing falls between the load and it.
  followedSeq_ = storage_.lastSeq();
  warmUp();
  // Started last, when all it uses is loaded. Were warmUp to throw with the thread already
  // running, destroying the joinable thread would end the process.
  background_ = std::thread([this] { backgroundLoop(); });
}

Service::~Service() {
  {
    // Set under the mutex, or the loop could test the flag, miss the notification and then sleep
    // for a whole interval before it stops.
    std::lock_guard lock(stopMutex_);
    stopping_ = true;
  }
  stopWake_.notify_all();
  background_.join();
}

// names_ is filled without its lock because no other thread exists yet. A board whose newest
// stored version is 6 while its period is at 7 is skipped.
void Service::warmUp() {
  storage_.scanNames([&](const NameChange& n) {
    if (n.name) names_[n.player] = *n.name;
  });
  const std::int64_t now = clock_.nowSeconds();
  for (const auto& b : storage_.boards()) {
    const std::int64_t current = versionAt(periodOf(b.statistic), now);
    if (b.newestVersion == current) boards_.get(b.title, b.statistic, current);
  }
}

void Service::backgroundLoop() {
  std::int64_t lastPurge = clock_.nowMs();
  std::unique_lock lock(stopMutex_);
  while (!stopping_) {
    // A wait that ends early only runs a pass sooner, so it needs no predicate; stopping_ is
    // tested right after it.
    stopWake_.wait_for(lock, std::chrono::milliseconds(storage_.shared() ? config_.followMs : 1000));
    if (stopping_) break;
    // Released during the work, so that the destructor can set stopping_ without waiting for
    // storage.
    lock.unlock();
    try {
      if (storage_.shared()) follow();
      if (clock_.nowMs() - lastPurge >= kPurgeEveryMs) {
        // Noted before the write, so a purge that fails is tried again after a minute and not on
        // the next wake.
        lastPurge = clock_.nowMs();
        WriteOp op = PurgeOp{clock_.nowSeconds()};
        storage_.write(op);
        std::unique_lock sessions(sessionsMutex_);
        // authenticate refuses expired sessions by itself; this only frees their memory.
        std::erase_if(sessions_, [&](const auto& kv) { return kv.second.expiresAt <= clock_.nowSeconds(); });
      }
    } catch (const std::exception& e) {
      // An exception leaving the thread would end the process, so it is logged and the loop goes
      // on.
      logLine(std::string("background work failed: ") + e.what());
    }
    lock.lock();
  }
}

void Service::follow() {
  // Guards followedSeq_ and keeps passes in order, as the public follow() can run beside the
  // background thread.
  std::lock_guard lock(followMutex_);
  for (;;) {
    std::vector<ScoreChange> scores;
    std::vector<NameChange> names;
    constexpr std::size_t kLimit = 10000;
    storage_.changesAfter(followedSeq_, kLimit, scores, names);
    // followedSeq_ moves only after a page has been applied: if something throws before that, the
    // next pass reads the same changes again.
    std::int64_t last = followedSeq_;
    for (const auto& s : scores) {
      boards_.apply(s);
      last = std::max(last, s.seq);
    }
    for (const auto& n : names) {
      setName(n.player, n.name);
      last = std::max(last, n.seq);
    }
    // A full page may have more behind it, but only up to the lower of the two pages' ends is complete.
    if (scores.size() < kLimit && names.size() < kLimit) {
      followedSeq_ = last;
      return;
    }
    // If the scores fill their page and end at 900 while the names end at 950, scores 901 to 950
    // may be unread. followedSeq_ becomes 900, and the names after 900 are read and set a second
    // time, so applying a change twice has to be harmless. back() is the page's end only if
    // storage returns rising numbers.
    std::int64_t complete = last;
    if (scores.size() == kLimit) complete = std::min(complete, scores.back().seq);
    if (names.size() == kLimit) complete = std::min(complete, names.back().seq);
    followedSeq_ = complete;
  }
}

// Storage and other errors become a 500 with a fixed text; the exception's own words go to the log
// only.
ServiceReply Service::handle(const ServiceRequest& request) {
  try {
    return route(request);
  } catch (const StorageError& e) {
    logLine(std::string("storage failed: ") + e.what());
    return fail(500, code::kInternal, "the server could not store or read that");
  } catch (const std::exception& e) {
    logLine(std::string("request failed: ") + e.what());
    return fail(500, code::kInternal, "the server failed");
  }
}

ServiceReply Service::route(const ServiceRequest& request) {
  const std::int64_t nowMs = clock_.nowMs();
  // Comes before everything else, so unknown paths and the info request count too, and a refused
  // caller costs no hashing or storage read.
  if (!perAddress_.allow(request.address, nowMs))
    return fail(429, code::kRateLimited, "too many requests from this address");
  const std::string& p = request.path;
  if (p == path::kInfo || p == "/") return {200, info_};
  const bool known = p == path::kLogin || p == path::kStatistics || p == path::kLeaderboard ||
                     p == path::kDisplayName || p == path::kUserDataUpdate || p == path::kUserDataGet ||
                     p == path::kReplay;
  // The path is echoed cut to 64 bytes, so a long one cannot swell the reply.
  if (!known) return fail(404, code::kNotFound, "no such request", p.substr(0, 64));
  if (p == path::kStatistics) {
    // Statistics carry replays and have a larger limit of their own. Sizes are tested before the
    // body is parsed.
    if (request.body.size() > kMaxStatisticsBodyBytes)
      return fail(413, code::kBodyTooLarge, "the body is over 512 KiB");
  } else if (request.body.size() > kMaxBodyBytes) {
    return fail(413, code::kBodyTooLarge, "the body is over 64 KiB");
  }

  std::optional<Session> session;
  // Login is the one request past this point without a ticket. The handlers below dereference
  // session, which is set for every other path.
  if (p != path::kLogin) {
    session = authenticate(request.authorization);
    if (!session) return fail(401, code::kUnauthorized, "log in first: the ticket is missing, unknown or expired");
    // Counted after authentication, so made-up tickets create no buckets here; the address limit
    // covers them.
    if (!perTicket_.allow(session->ticketHash, nowMs))
      return fail(429, code::kRateLimited, "too many requests with this ticket");
  }
  // Parsing reports an error through is_discarded and does not throw. Every path needs valid JSON,
  // even the user data read that ignores it: an empty body gets a 400.
  const Json body = Json::parse(request.body, nullptr, false);
  if (body.is_discarded()) return fail(400, code::kBadJson, "the body is not JSON");

  if (p == path::kLogin) return login(body);
  if (p == path::kStatistics) return updateStatistics(*session, body);
  if (p == path::kLeaderboard) return leaderboard(*session, body);
  if (p == path::kDisplayName) return updateDisplayName(*session, body);
  if (p == path::kUserDataUpdate) return updateUserData(*session, body);
  if (p == path::kReplay) return replay(*session, body);
  // Only kUserDataGet is left here. A path added to `known` without a line above would end up in
  // this handler.
  return userData(*session);
}

std::optional<Service::Session> Service::authenticate(const std::string& authorization) {
  constexpr std::string_view kBearer = "Bearer ";
  // The scheme is matched exactly, case and the single space included.
  if (!authorization.starts_with(kBearer)) return std::nullopt;
  const std::string ticketHash = sha256Hex(std::string_view(authorization).substr(kBearer.size()));
  const std::int64_t now = clock_.nowSeconds();
  {
    std::shared_lock lock(sessionsMutex_);
    // A cached session is decisive: once expired it is refused without asking storage. With
    // expiresAt 1000 it is good at 999 and refused at 1000. A copy is returned, as the entry may
    // go once the lock is released.
    if (auto it = sessions_.find(ticketHash); it != sessions_.end())
      return it->second.expiresAt > now ? std::optional(it->second) : std::nullopt;
  }
  // Another process may have issued it, or this one before a restart.
  auto stored = storage_.findSession(ticketHash);
  if (!stored || stored->expiresAt <= now) return std::nullopt;
  Session s{stored->player, stored->title, stored->expiresAt, ticketHash};
  remember(ticketHash, s);
  return s;
}

void Service::remember(const std::string& ticketHash, const Session& s) {
  std::unique_lock lock(sessionsMutex_);
  if (sessions_.size() >= kMaxCachedSessions) sessions_.clear();  // storage still has them
  sessions_[ticketHash] = s;
}

std::optional<std::int64_t> Service::cachedAccount(const std::string& key) {
  std::shared_lock lock(accountsMutex_);
  if (auto it = accounts_.find(key); it != accounts_.end()) return it->second;
  return std::nullopt;
}

ServiceReply Service::login(const Json& body) {
  LoginRequest r;
  if (auto e = parse(body, r)) return fail(*e);
  if (std::find(config_.titles.begin(), config_.titles.end(), r.title) == config_.titles.end())
    return fail(404, code::kUnknownTitle, "this server does not serve that title", r.title);

  // The plain ticket goes only into the reply; storage, the session cache and the rate limiter see
  // its hash.
  const std::string ticket = randomTicket();
  LoginOp op;
  op.title = r.title;
  // The identifier is a secret of the player's: only its hash is stored.
  op.idHash = sha256Hex(r.customId);
  op.create = r.create;
  const std::string key = accountKey(op.title, op.idHash);
  // Empty when this process has not seen the account since it started or last emptied the cache.
  op.knownPlayer = cachedAccount(key);
  op.ticketHash = sha256Hex(ticket);
  op.now = clock_.nowSeconds();
  op.expiresAt = op.now + kTicketLifetimeSeconds;
  // The write fills in its results within the variant, so player and created are read from w
  // afterwards; op has been moved from.
  WriteOp w = std::move(op);
  storage_.write(w);
  auto& done = std::get<LoginOp>(w);
  if (!done.player) return fail(404, code::kAccountNotFound, "no account has that identifier");
  {
    std::unique_lock lock(accountsMutex_);
    if (accounts_.size() >= kMaxCachedAccounts) accounts_.clear();
    // Remembered only once storage has named the player, so a failed login leaves no entry.
    accounts_[key] = *done.player;
  }
  remember(done.ticketHash, Session{*done.player, done.title, done.expiresAt, done.ticketHash});
  return reply(toJson(LoginReply{ticket, *done.player, done.created, done.expiresAt}));
}

ServiceReply Service::updateStatistics(const Session& s, const Json& body) {
  StatisticsRequest r;
  if (auto e = parse(body, r)) return fail(*e);
  // Read once, so that all the values of an update are placed by the same moment even if a period
  // ends meanwhile.
  const std::int64_t now = clock_.nowSeconds();
  StatsOp op;
  op.player = s.player;
  op.title = s.title;
  // A name sent twice in one update counts once, with the higher value (and that value's replay).
  std::vector<StatWrite> writes;
  for (auto& u : r.statistics) {
    auto same = std::find_if(writes.begin(), writes.end(), [&](const auto& w) { return w.statistic == u.name; });
    if (same != writes.end()) {
      // Values 50, 70 and 60 for one name leave 70 with its replay. On a tie the first one's
      // replay stays.
      if (u.value > same->value) same->value = u.value, same->replay = std::move(u.replay);
      continue;
    }
    writes.push_back({u.name, versionAt(periodOf(u.name), now), u.value, std::move(u.replay)});
  }
  StatisticsReply answer;
  // A refused value does not fail the request: it is listed in the reply, and the others are still
  // stored.
  op.writes = checks_ ? checked(s, std::move(writes), answer.refused) : std::move(writes);
  // Unchecked values are stored as sent, without a replay: only checked ones keep theirs.
  if (!checks_)
    for (auto& wr : op.writes) wr.replay.reset(), wr.runHash.reset();
  if (!op.writes.empty()) {
    WriteOp w = std::move(op);
    storage_.write(w);
    // The boards take what storage reports as applied, not what was sent. The versions below cover
    // every write handed to storage, applied or not.
    for (const auto& change : std::get<StatsOp>(w).applied) boards_.apply(change);
    for (const auto& wr : std::get<StatsOp>(w).writes) answer.versions[wr.statistic] = wr.version;
  }
  return reply(toJson(answer));
}

std::vector<StatWrite> Service::checked(const Session& s, std::vector<StatWrite> writes, std::vector<Refusal>& refused) {
  std::vector<CheckJob> jobs;
  // Maps a write to its job, as writes without a replay get none: with replays on the first and
  // third of three writes it holds 0, SIZE_MAX, 1. This relies on checkAll answering in the order
  // of the jobs.
  std::vector<std::size_t> jobOf(writes.size(), SIZE_MAX);
  for (std::size_t i = 0; i < writes.size(); ++i) {
    if (!writes[i].replay) continue;
    jobOf[i] = jobs.size();
    jobs.push_back({writes[i].statistic, writes[i].value, *writes[i].replay});
  }
  const std::vector<Verdict> verdicts = checks_->checkAll(jobs);
  std::vector<StatWrite> kept;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    Verdict v = jobOf[i] == SIZE_MAX
                    ? Verdict::refuse(refusal::kNoReplay, "a record is stored only with the replay of its run")
                    : verdicts[jobOf[i]];
    // An accepted verdict with an empty run skips the ownership test and leaves runHash unset.
    if (v.accepted && !v.run.empty()) {
      // A run is one rider's: the same run already on this board as another's is a copy of theirs.
      writes[i].runHash = sha256Hex(v.run);
      if (storage_.runOwner(s.title, writes[i].statistic, *writes[i].runHash, s.player))
        v = Verdict::refuse(refusal::kCopied, "this run is on the board already, as another rider's");
    }
    if (v.accepted) {
      kept.push_back(std::move(writes[i]));
      continue;
    }
    // The player's id and the value are no secrets; the replay and the ticket stay out of the log.
    logLine("refused statistic " + Json(writes[i].statistic).dump() + " = " + std::to_string(writes[i].value) +
            " of player " + std::to_string(s.player) + ": " + v.reason + " (" + v.message + ")");
    // Moves the texts out of v, so it has to follow the log line that reads them.
    refused.push_back({writes[i].statistic, writes[i].value, std::move(v.reason), std::move(v.message)});
  }
  return kept;
}

ServiceReply Service::replay(const Session& s, const Json& body) {
  ReplayRequest r;
  if (auto e = parse(body, r)) return fail(*e);
  const std::int64_t version = versionAt(periodOf(r.statistic), clock_.nowSeconds());
  auto board = boards_.get(s.title, r.statistic, version);
  std::optional<RankedScore> row;
  if (r.rank) {
    // Ranks count from 1 and page offsets from 0: rank 3 is page(2, 1). A rank past the end gives
    // an empty page and so the 404 below.
    auto page = board->page(*r.rank - 1, 1);
    if (!page.empty()) row = page.front();
  } else {
    // Dereferenced without a test, so parse must let through no request that lacks both rank and
    // player.
    row = board->find(*r.player);
  }
  if (!row) return fail(404, code::kNotFound, "no such row on the current board", r.statistic);
  auto bytes = storage_.replayOf(s.title, r.statistic, version, row->player);
  if (!bytes) return fail(404, code::kNoReplay, "this row's record has no replay", r.statistic);
  return reply(toJson(ReplayReply{r.statistic, version, BoardEntry{row->rank, nameOf(row->player), row->value, row->player},
                                  std::move(*bytes)}));
}

ServiceReply Service::leaderboard(const Session& s, const Json& body) {
  LeaderboardRequest r;
  if (auto e = parse(body, r)) return fail(*e);
  const Period period = periodOf(r.statistic);
  const std::int64_t current = versionAt(period, clock_.nowSeconds());
  // A past version is answered like the current one; its "nextReset" is when it gave way to the next.
  const std::int64_t version = r.version.value_or(current);
  if (version > current)
    return fail({404, code::kUnknownVersion, "this board has no such version yet",
                 "version " + std::to_string(version) + ", newest " + std::to_string(current)});
  const auto nextReset = versionEnd(period, version);
  auto board = boards_.get(s.title, r.statistic, version, current);
  // Written out by hand: the reply is the hot path, and the rows often come from the cache.
  std::string out = "{\"statistic\":" + Json(r.statistic).dump() + ",\"version\":" + std::to_string(version) +
                    ",\"nextReset\":" + (nextReset ? std::to_string(*nextReset) : "null") +
                    ",\"total\":" + std::to_string(board->size()) + ",\"entries\":";
  if (board->size() == 0) {
    out += "[]";
  } else if (r.start == 0) {
    // Only pages from the top go through the cache; others are built anew on each request.
    out += topRows(*board, r.count);
  } else {
    Json rows = Json::array();
    for (const auto& row : board->page(r.start, r.count))
      rows.push_back(toJson(BoardEntry{row.rank, nameOf(row.player), row.value, row.player}));
    out += rows.dump();
  }
  out += ",\"own\":";
  // Added outside the cached rows, which are shared by all callers, because it differs from player
  // to player.
  if (auto own = board->find(s.player)) out += toJson(BoardEntry{own->rank, nameOf(s.player), own->value, s.player}).dump();
  else out += "null";
  out += '}';
  return {200, std::move(out)};
}

std::string Service::topRows(const Board& board, int count) {
  // Board 3 with count 10 gives 394. count must stay below 128: 128 on board 3 would give 512, the
  // key of board 4 with count 0.
  const std::uint64_t key = board.id * 128 + static_cast<std::uint64_t>(count);
  // Both counters are read before the rows. A change during the build then leaves the entry under
  // an old number, and the next call rebuilds it; read afterwards, they could mark old rows as
  // current.
  const std::uint64_t names = namesChanges_.load();
  const std::uint64_t changes = board.changes();
  {
    std::shared_lock lock(rowsMutex_);
    if (auto it = rows_.find(key); it != rows_.end() && it->second.boardChanges == changes &&
                                   it->second.namesChanges == names)
      return it->second.json;
  }
  Json rows = Json::array();
  for (const auto& row : board.page(0, count)) rows.push_back(toJson(BoardEntry{row.rank, nameOf(row.player), row.value, row.player}));
  std::string json = rows.dump();
  // The lock is not held while the rows are built, so two callers may build the same ones; the
  // later store wins.
  std::unique_lock lock(rowsMutex_);
  if (rows_.size() > 10'000) rows_.clear();
  rows_[key] = {changes, names, json};
  return json;
}

std::optional<std::string> Service::nameOf(std::int64_t player) {
  std::shared_lock lock(namesMutex_);
  if (auto it = names_.find(player); it != names_.end()) return it->second;
  return std::nullopt;
}

void Service::setName(std::int64_t player, const std::optional<std::string>& name) {
  std::unique_lock lock(namesMutex_);
  if (name) names_[player] = *name;
  else names_.erase(player);
  // Raised under the lock: whoever reads the new count has to wait in nameOf until the map has
  // changed, and cannot cache the old name under it.
  ++namesChanges_;
}

ServiceReply Service::updateDisplayName(const Session& s, const Json& body) {
  DisplayNameRequest r;
  if (auto e = parse(body, r)) return fail(*e);
  NameOp op;
  op.player = s.player;
  // An empty name removes the display name: op.name stays unset and setName erases the entry.
  if (!r.name.empty()) op.name = r.name;
  // Copied, not moved, because op.name is needed again after the write.
  WriteOp w = op;
  storage_.write(w);
  setName(s.player, op.name);
  return reply({{"name", r.name}});
}

ServiceReply Service::updateUserData(const Session& s, const Json& body) {
  UserDataUpdateRequest r;
  if (auto e = parse(body, r)) return fail(*e);
  UserDataOp op;
  op.player = s.player;
  op.data = std::move(r.data);
  // Whether the limit is passed depends on the keys already stored, so it travels with the write
  // and the answer comes back in tooManyKeys.
  op.maxKeys = kMaxUserDataKeys;
  WriteOp w = std::move(op);
  storage_.write(w);
  if (std::get<UserDataOp>(w).tooManyKeys)
    return fail(400, code::kTooManyKeys, "the record would hold more than 100 keys", "data");
  return reply(Json::object());
}

ServiceReply Service::userData(const Session& s) { return reply(toJson(UserDataReply{storage_.userData(s.player)})); }

}  // namespace mopo::backend

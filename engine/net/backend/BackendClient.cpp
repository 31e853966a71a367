/*
 * Sends JSON POST requests from one worker thread and reports each outcome to its handler on the
 * main thread. A public call wraps its callbacks in a typed handler, `send` queues a Job, the
 * worker performs it with libcurl and moves it to `done`, and `runCompleted` sorts the result into
 * success or failure. One mutex guards both lists and the stop flag; it is held neither during a
 * transfer nor while a handler runs. The ticket and the supersede bookkeeping have no lock, so
 * requests must be sent from the main thread.
 */
#include "engine/net/backend/BackendClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace mopo::net {

namespace bk = backend;

namespace {

using bk::code::kBadReply;

// Runs before the first handle is made; call_once lets several clients share a single global
// setup.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A body can arrive in several pieces, so each is appended. Returning any other number than the
// bytes received makes libcurl abort the transfer with a write error.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

}  // namespace

// One request from send to handler: the worker owns it while in flight, the main thread afterwards.
struct BackendClient::Job {
  std::string url;
  std::string body;
  std::string authorization;
  long timeoutMs = 10000;
  float timeoutSeconds = 10.f;
  Handler handler;
  std::weak_ptr<void> owner;
  // An empty weak_ptr also counts as expired, so this flag tells "no owner given" from "owner
  // gone".
  bool hasOwner = false;
  std::string supersede;
  std::uint64_t serial = 0;
  // Filled by the worker.
  CURLcode code = CURLE_OK;
  bool cancelled = false;
  int status = 0;
  std::string response;
  std::string error;
};

// `mutex` guards `queue`, `done` and `stopping`. `serials`, like `latest`, is touched without it
// on the main thread. Once the worker runs, the two curl handles are its own until it is joined,
// except for curl_multi_wakeup, which libcurl allows from another thread.
struct BackendClient::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::unique_ptr<Job>> queue;   // sent, waiting for the connection
  std::vector<std::unique_ptr<Job>> done;   // answered or failed, handler not yet run
  bool stopping = false;
  std::atomic<int> pending{0};
  std::atomic<long> connects{0};
  std::map<std::string, std::uint64_t> latest;  // supersede key -> newest request; main thread only
  std::uint64_t serials = 0;
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  std::thread worker;

  void run();
  void perform(Job& job);
  bool isStopping() {
    std::lock_guard lock(mutex);
    return stopping;
  }
};

// Takes one job at a time, which keeps the answers in sending order. The lock is released before
// `perform`, so `send` and `runCompleted` never wait for the network.
void BackendClient::Shared::run() {
  for (;;) {
    std::unique_ptr<Job> job;
    {
      std::unique_lock lock(mutex);
      wake.wait(lock, [&] { return stopping || !queue.empty(); });
      // Stopping wins over a filled queue: jobs still waiting are not sent.
      if (stopping) return;
      job = std::move(queue.front());
      queue.pop_front();
    }
    perform(*job);
    // A cancelled job is destroyed here without reaching `done`, so its handler never runs.
    if (job->cancelled) return;
    std::lock_guard lock(mutex);
    done.push_back(std::move(job));
  }
}

// The same easy handle and multi handle for every request, so libcurl keeps the one connection open
// between them; the multi interface lets the destructor wake a transfer that is waiting on the server.
void BackendClient::Shared::perform(Job& job) {
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Content-Type: application/json");
  headers = curl_slist_append(headers, "Expect:");  // bodies are small: no wait for "100 Continue"
  if (!job.authorization.empty()) headers = curl_slist_append(headers, job.authorization.c_str());
  char errorText[CURL_ERROR_SIZE] = {};
  // Clears the options of the previous request, including pointers into a job that may be gone,
  // but keeps the open connection.
  curl_easy_reset(easy);
  curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
  // Keeps libcurl from using signals for time-outs, which is unsuitable off the main thread.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
  curl_easy_setopt(easy, CURLOPT_POST, 1L);
  // libcurl does not copy the body; `job` must stay alive and unchanged until the handle is
  // removed below.
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, job.body.c_str());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(job.body.size()));
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, job.timeoutMs);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, job.timeoutMs);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "mopo");
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &job.response);
  curl_multi_add_handle(multi, easy);
  bool finished = false;
  while (!finished) {
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    // The loop empties the message queue; the result is copied out because the message does not
    // outlive the handle's removal.
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      job.code = msg->data.result;
      finished = true;
    }
    if (finished) break;
    // Checked after each step and before waiting. A wake-up sent between this check and the poll
    // is not lost: it makes the next poll return at once.
    if (isStopping()) {
      job.cancelled = true;
      break;
    }
    // Returns early on socket activity, a libcurl timer or a wake-up; 1000 ms is only the longest
    // wait.
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  // The connect count covers this transfer alone: 1 for a new connection, 0 for a reused one.
  // Three requests over one connection add 1 + 0 + 0. The local name hides the member, hence
  // `this->` below.
  long status = 0, connects = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
  job.status = static_cast<int>(status);
  this->connects += connects;
  // Not every failure fills the buffer, so the general text for the code stands in when it is
  // empty.
  if (job.code != CURLE_OK) job.error = errorText[0] ? errorText : curl_easy_strerror(job.code);
  // The handle must leave the multi handle before the next request can add it again, and the
  // header list may be freed only once the transfer no longer uses it.
  curl_multi_remove_handle(multi, easy);
  curl_slist_free_all(headers);
}

// Trailing slashes are cut because every path starts with one. If either curl handle cannot be
// made, no worker starts and each `send` ends in a "network" failure.
BackendClient::BackendClient(Engine& engine, std::string baseUrl)
    : baseUrl_(std::move(baseUrl)), shared_(std::make_shared<Shared>()) {
  while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
  initCurlOnce();
  shared_->multi = curl_multi_init();
  shared_->easy = curl_easy_init();
  if (shared_->multi && shared_->easy) shared_->worker = std::thread([s = shared_.get()] { s->run(); });
  // The hook outlives a destroyed client harmlessly: it then finds nothing to run.
  engine.addInputHook([weak = std::weak_ptr<Shared>(shared_), this] {
    // `shared_` ends with the client, so a successful lock also shows that `this` still exists.
    if (weak.lock()) runCompleted();
  });
}

// The flag is set under the lock so the worker cannot miss it between testing and sleeping.
// notify_all reaches a worker waiting for a job, curl_multi_wakeup one waiting for the server. The
// join comes before the cleanup because the worker uses both handles and a plain pointer to
// Shared.
BackendClient::~BackendClient() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
  }
  shared_->wake.notify_all();
  if (shared_->multi) curl_multi_wakeup(shared_->multi);
  if (shared_->worker.joinable()) shared_->worker.join();
  if (shared_->easy) curl_easy_cleanup(shared_->easy);
  if (shared_->multi) curl_multi_cleanup(shared_->multi);
}

void BackendClient::send(const char* path, bk::Json body, Handler handler, const Tracked* owner,
                         const std::string& supersede) {
  auto job = std::make_unique<Job>();
  job->url = baseUrl_ + path;
  job->body = body.dump();
  if (!ticket_.empty()) job->authorization = "Authorization: Bearer " + ticket_;
  job->timeoutSeconds = std::max(timeoutSeconds, 0.001f);
  // libcurl takes 0 as "no time-out", so the value stays at 1 ms or more: 2.5 s gives 2500, while
  // 0 or a negative number gives 1.
  job->timeoutMs = std::max(1L, std::lround(static_cast<double>(job->timeoutSeconds) * 1000.0));
  job->handler = std::move(handler);
  if (owner) {
    job->owner = owner->token();
    job->hasOwner = true;
  }
  job->serial = ++shared_->serials;
  job->supersede = supersede;
  // Marks this request as the newest for its key. Earlier ones are still sent and answered; only
  // their handlers are dropped.
  if (!supersede.empty()) shared_->latest[supersede] = job->serial;
  ++shared_->pending;
  std::lock_guard lock(shared_->mutex);
  // Without a worker the job goes straight to `done` as failed, so the caller hears of it in a
  // later `runCompleted`, not inside this call.
  if (!shared_->worker.joinable()) {
    job->code = CURLE_FAILED_INIT;
    job->error = "no HTTP client";
    shared_->done.push_back(std::move(job));
    return;
  }
  shared_->queue.push_back(std::move(job));
  shared_->wake.notify_one();
}

void BackendClient::runCompleted() {
  std::vector<std::unique_ptr<Job>> finished;
  {
    std::lock_guard lock(shared_->mutex);
    // Swapping the list out lets handlers run unlocked, so they can call `send`, which takes the
    // same mutex. Jobs finishing meanwhile wait for the next call.
    finished.swap(shared_->done);
  }
  for (auto& job : finished) {
    --shared_->pending;
    if (job->hasOwner && job->owner.expired()) continue;
    if (!job->supersede.empty()) {
      // With requests 5 and 6 under one key, `latest` holds 6: 5 is skipped, 6 runs. The entry is
      // erased before the handler, which may send again under the same key and needs its new entry
      // kept.
      auto it = shared_->latest.find(job->supersede);
      if (it == shared_->latest.end() || it->second != job->serial) continue;  // a later one replaced it
      shared_->latest.erase(it);
    }
    if (job->code != CURLE_OK) {
      bk::Error e;
      e.status = 0;
      if (job->code == CURLE_OPERATION_TIMEDOUT) {
        std::ostringstream text;
        text << "no answer within " << job->timeoutSeconds << " s";
        e.code = bk::code::kTimeout, e.message = text.str();
      } else {
        e.code = bk::code::kNetwork, e.message = job->error;
      }
      job->handler(0, bk::Json(), &e);
      continue;
    }
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // ends as a failure below.
    const bk::Json body = bk::Json::parse(job->response, nullptr, false);
    bk::Error e;
    e.status = job->status;
    // A 200 with an object succeeds; a 404 with an "error" text passes on the server's code; a 200
    // with a list, or a 302, becomes bad_reply.
    if (job->status >= 200 && job->status < 300 && body.is_object()) {
      job->handler(job->status, body, nullptr);
    } else if (job->status >= 400 && bk::parseReply(body, e)) {
      job->handler(job->status, body, &e);
    } else {
      e.code = kBadReply;
      e.message = "the server's answer could not be read (HTTP " + std::to_string(job->status) + ")";
      job->handler(job->status, body, &e);
    }
  }
}

int BackendClient::pending() const { return shared_->pending.load(); }
long BackendClient::connectionsOpened() const { return shared_->connects.load(); }

namespace {

// Wraps typed handlers: a success whose body does not have the expected shape is a bad_reply failure.
template <typename T>
std::function<void(int, const bk::Json&, const bk::Error*)> typed(std::function<void(const T&)> ok,
                                                                  BackendClient::Failure failed,
                                                                  std::function<void(const T&)> before = {}) {
  return [ok = std::move(ok), failed = std::move(failed), before = std::move(before)](
             int status, const bk::Json& body, const bk::Error* failure) {
    if (failure) {
      if (failed) failed(*failure);
      return;
    }
    T reply{};
    // Json replies need no further parsing: `runCompleted` passes only objects as successes.
    if constexpr (std::is_same_v<T, bk::Json>) {
      reply = body;
    } else if (!bk::parseReply(body, reply)) {
      if (failed) failed(bk::Error{status, kBadReply, "the server's answer has an unexpected shape", ""});
      return;
    }
    if (before) before(reply);
    if (ok) ok(reply);
  };
}

}  // namespace

void BackendClient::login(const std::string& customId, bool create, Success<bk::LoginReply> ok, Failure failed,
                          const Tracked* owner) {
  bk::LoginRequest r{title_, customId, create};
  // The ticket is kept before the caller's handler runs, so requests it sends already carry it.
  send(bk::path::kLogin, bk::toJson(r),
       typed<bk::LoginReply>(std::move(ok), std::move(failed),
                             [this](const bk::LoginReply& reply) { ticket_ = reply.ticket; }),
       owner, "");
}

// Values the server refused do not make this fail: they arrive through `ok`, in the reply's
// "refused" list.
void BackendClient::updateStatistics(const std::vector<bk::StatisticUpdate>& statistics, Success<bk::Json> ok,
                                     Failure failed, const Tracked* owner) {
  send(bk::path::kStatistics, bk::toJson(bk::StatisticsRequest{statistics}),
       typed<bk::Json>(std::move(ok), std::move(failed)), owner, "");
}

void BackendClient::leaderboard(const std::string& statistic, int start, int count, Success<bk::LeaderboardReply> ok,
                                Failure failed, const Tracked* owner, const std::string& supersede) {
  leaderboard(bk::LeaderboardRequest{statistic, start, count, std::nullopt}, std::move(ok), std::move(failed), owner,
              supersede);
}

// Ranges are not checked here; a count of 101 comes back through `failed` as the server's refusal.
void BackendClient::leaderboard(const bk::LeaderboardRequest& request, Success<bk::LeaderboardReply> ok,
                                Failure failed, const Tracked* owner, const std::string& supersede) {
  send(bk::path::kLeaderboard, bk::toJson(request), typed<bk::LeaderboardReply>(std::move(ok), std::move(failed)),
       owner, supersede);
}

void BackendClient::updateDisplayName(const std::string& name, Success<bk::Json> ok, Failure failed,
                                      const Tracked* owner) {
  send(bk::path::kDisplayName, bk::toJson(bk::DisplayNameRequest{name}), typed<bk::Json>(std::move(ok), std::move(failed)),
       owner, "");
}

void BackendClient::updateUserData(const std::map<std::string, std::string>& data, Success<bk::Json> ok,
                                   Failure failed, const Tracked* owner) {
  send(bk::path::kUserDataUpdate, bk::toJson(bk::UserDataUpdateRequest{data}),
       typed<bk::Json>(std::move(ok), std::move(failed)), owner, "");
}

void BackendClient::userData(Success<bk::UserDataReply> ok, Failure failed, const Tracked* owner) {
  // The request has no fields, but the protocol still requires an object as body.
  send(bk::path::kUserDataGet, bk::Json::object(), typed<bk::UserDataReply>(std::move(ok), std::move(failed)), owner,
       "");
}

void BackendClient::replay(const std::string& statistic, std::int64_t rank, Success<bk::ReplayReply> ok,
                           Failure failed, const Tracked* owner) {
  // The player stays unset because the protocol accepts a rank or a player, not both.
  send(bk::path::kReplay, bk::toJson(bk::ReplayRequest{statistic, rank, std::nullopt}),
       typed<bk::ReplayReply>(std::move(ok), std::move(failed)), owner, "");
}

}  // namespace mopo::net

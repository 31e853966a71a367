/*
 * Runs HTTP GET requests on one worker thread and calls their handlers from the engine's input
 * hook. get() queues a Job in incoming and wakes the worker; run() hands it to curl, finish()
 * fills in the outcome, complete() moves it to done, and runCompleted() calls the handler. A Job
 * moves between these lists by unique_ptr, so it has one owner at a time. The mutex guards the two
 * shared lists and the stop flag, while the count of pending requests is atomic.
 */
#include "engine/net/HttpGet.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace mopo::net {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
  // plain char can hold.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Returns a view into the same characters, so it must not outlive them.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// curl's global set-up belongs to the process, so every client shares this one call.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// Stored names are already lower case (see onHeader), so only the wanted one is converted. When a
// header is repeated, the first value is returned.
std::optional<std::string> HttpResponse::header(std::string_view name) const {
  const std::string wanted = lower(name);
  for (const auto& [n, v] : headers)
    if (n == wanted) return v;
  return std::nullopt;
}

// One request from start to handler. The worker owns it while in flight, the main thread afterwards.
struct Job {
  std::string url;
  long timeoutMs = 10000;
  float timeoutSeconds = 10.f;
  HttpHandler handler;
  std::weak_ptr<void> owner;
  // Tells "no owner given" from "owner gone": an empty weak_ptr reads as expired too.
  bool hasOwner = false;
  HttpResponse response;
  CURL* easy = nullptr;
  // curl writes here during the transfer, so the buffer lives in the Job, whose address stays the
  // same as its unique_ptr moves between lists.
  char errorText[CURL_ERROR_SIZE] = {};
};

struct HttpGet::Shared {
  std::mutex mutex;
  std::vector<std::unique_ptr<Job>> incoming;  // started, not yet handed to curl
  std::vector<std::unique_ptr<Job>> done;      // finished, handler not yet run
  bool stopping = false;
  // Counts from get() until runCompleted() takes the job up, so finished requests still waiting
  // for their handler are included.
  std::atomic<int> pending{0};
  CURLM* multi = nullptr;
  std::thread worker;

  void run();
  void begin(std::unique_ptr<Job> job, std::vector<std::unique_ptr<Job>>& active);
  void finish(Job& job, CURLcode code);
  // Takes the lock itself, so callers must not already hold the mutex.
  void complete(std::unique_ptr<Job> job) {
    std::lock_guard lock(mutex);
    done.push_back(std::move(job));
  }
};

namespace {

// Called once for each chunk that arrives. Returning a count other than the one given would make
// curl abort the transfer.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<Job*>(user)->response.body.append(data, size * count);
  return size * count;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto& r = static_cast<Job*>(user)->response;
  const std::string_view line = trim(std::string_view(data, size * count));
  // A status line starts a new response (after a redirect or an interim 100): keep only the last one's.
  if (line.starts_with("HTTP/")) {
    r.headers.clear();
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    // Splits at the first colon only: "Content-Type: text/plain" is stored as "content-type" and
    // "text/plain", and a value with colons of its own stays whole. Lines without a colon, such as
    // the blank one that ends the headers, are dropped.
    r.headers.emplace_back(lower(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
  }
  return size * count;
}

}  // namespace

// Runs on the worker. A job that can't be started still goes through complete() with an error, so
// its handler hears of the failure.
void HttpGet::Shared::begin(std::unique_ptr<Job> job, std::vector<std::unique_ptr<Job>>& active) {
  CURL* e = curl_easy_init();
  if (!e) {
    job->response.error = "could not create a request";
    complete(std::move(job));
    return;
  }
  job->easy = e;
  curl_easy_setopt(e, CURLOPT_URL, job->url.c_str());
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  // Keeps curl from using signals for its time-outs, which does not work well with several
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are held to the same protocols, so a server can't send the request on to another
  // kind of URL.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, job->timeoutMs);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, job->timeoutMs);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "mopo");
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job->errorText);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, job.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, job.get());
  curl_easy_setopt(e, CURLOPT_PRIVATE, job.get());
  if (curl_multi_add_handle(multi, e) != CURLM_OK) {
    curl_easy_cleanup(e);
    job->easy = nullptr;
    job->response.error = "could not start the request";
    complete(std::move(job));
    return;
  }
  active.push_back(std::move(job));
}

void HttpGet::Shared::finish(Job& job, CURLcode code) {
  HttpResponse& r = job.response;
  long status = 0;
  // Read on failure as well: a transfer that breaks off after its status line keeps that status,
  // and one that got no answer has 0.
  curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &status);
  r.status = static_cast<int>(status);
  if (code == CURLE_OK) {
    // Completed means that the transfer ended, whatever the status: a 404 counts as completed too.
    r.completed = true;
    return;
  }
  r.completed = false;
  r.timedOut = code == CURLE_OPERATION_TIMEDOUT;
  if (r.timedOut) {
    std::ostringstream text;
    text << "timed out after " << job.timeoutSeconds << " s";
    r.error = text.str();
  } else {
    r.error = curl_easy_strerror(code);
    if (job.errorText[0]) r.error += std::string(": ") + job.errorText;
  }
}

void HttpGet::Shared::run() {
  std::vector<std::unique_ptr<Job>> active;
  for (;;) {
    std::vector<std::unique_ptr<Job>> fresh;
    {
      std::lock_guard lock(mutex);
      if (stopping) break;
      // Takes the whole list and lets go of the lock before begin() runs, because begin() may call
      // complete(), which locks the same mutex.
      fresh.swap(incoming);
    }
    for (auto& job : fresh) begin(std::move(job), active);

    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* e = msg->easy_handle;
      // Copied before the handle is removed, since removing it invalidates msg.
      const CURLcode code = msg->data.result;
      auto it = std::find_if(active.begin(), active.end(), [e](const auto& j) { return j->easy == e; });
      curl_multi_remove_handle(multi, e);
      if (it == active.end()) {
        curl_easy_cleanup(e);
        continue;
      }
      std::unique_ptr<Job> job = std::move(*it);
      active.erase(it);
      // Must come before the clean-up below, as it reads the status from the easy handle.
      finish(*job, code);
      curl_easy_cleanup(e);
      job->easy = nullptr;
      complete(std::move(job));
    }
    // Sleeps until a socket is ready, a time-out is due, or get() / the destructor wakes it.
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  // Cancelled: what is still in flight is dropped with its handler.
  for (auto& job : active) {
    // A handle has to leave the multi handle before it is cleaned up.
    curl_multi_remove_handle(multi, job->easy);
    curl_easy_cleanup(job->easy);
  }
}

HttpGet::HttpGet(Engine& engine) : shared_(std::make_shared<Shared>()) {
  initCurlOnce();
  shared_->multi = curl_multi_init();
  // The worker gets a plain pointer, which is enough because the destructor joins it before
  // letting go of shared_. Without a multi handle no worker starts, and get() fails its requests
  // instead.
  if (shared_->multi) shared_->worker = std::thread([s = shared_.get()] { s->run(); });
  // The hook outlives a destroyed client harmlessly: it then finds nothing to run.
  engine.addInputHook([weak = std::weak_ptr<Shared>(shared_), this] {
    if (weak.lock()) runCompleted();
  });
}

HttpGet::~HttpGet() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
  }
  if (shared_->multi) {
    // Cuts short the worker's sleep, which could otherwise last up to a second. The join must come
    // before the multi handle is cleaned up, because the worker uses it until it returns.
    curl_multi_wakeup(shared_->multi);
    if (shared_->worker.joinable()) shared_->worker.join();
    curl_multi_cleanup(shared_->multi);
  }
}

void HttpGet::get(std::string url, HttpHandler handler, const Tracked* owner) {
  auto job = std::make_unique<Job>();
  job->url = std::move(url);
  // Zero or less becomes one millisecond, because curl takes a time-out of 0 as no limit. A
  // setting of 2.5 gives 2500 ms.
  job->timeoutSeconds = std::max(timeoutSeconds, 0.001f);
  job->timeoutMs = std::max(1L, std::lround(static_cast<double>(job->timeoutSeconds) * 1000.0));
  job->handler = std::move(handler);
  if (owner) {
    job->owner = owner->token();
    job->hasOwner = true;
  }
  ++shared_->pending;
  // Fails through the same done list, so here too the handler runs later from the hook and not
  // inside get().
  if (!shared_->multi) {
    job->response.error = "no HTTP client";
    shared_->complete(std::move(job));
    return;
  }
  {
    std::lock_guard lock(shared_->mutex);
    shared_->incoming.push_back(std::move(job));
  }
  // Wakes the worker after the push, so its next pass finds the job. curl allows this call from
  // another thread.
  curl_multi_wakeup(shared_->multi);
}

void HttpGet::runCompleted() {
  std::vector<std::unique_ptr<Job>> finished;
  {
    std::lock_guard lock(shared_->mutex);
    // Handlers run after the lock is released: one that calls get() would otherwise block on the
    // mutex its own thread holds.
    finished.swap(shared_->done);
  }
  for (auto& job : finished) {
    // Counted down before the handler runs, so the handler doesn't see its own request as pending.
    // Jobs whose owner is gone are counted down too, though their handler is skipped.
    --shared_->pending;
    if (job->hasOwner && job->owner.expired()) continue;
    if (job->handler) job->handler(job->response);
  }
}

int HttpGet::pending() const {
  return shared_->pending.load();
}

}  // namespace mopo::net

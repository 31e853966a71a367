#pragma once
// What checks a record before the back-end stores it: given a statistic, its value and the bytes of
// the replay of the run that set it, the checker re-runs the replay and answers whether the run
// reaches the value. The back-end knows nothing of the game; the program that starts it (mopo-server,
// the game with its own back-end) hands it a checker built on the game's simulation. The refusal
// reasons are the codes of backend::refusal (Protocol.h).
//
// check() is called from several worker threads at once: an implementation keeps no state between
// calls, or guards it.
#include <cstdint>
#include <string>
#include <string_view>

namespace mopo::backend {

struct Verdict {
  bool accepted = false;
  std::string reason;   // a code of backend::refusal when refused
  std::string message;  // a sentence for people, for the answer and the server's log
  // Of an accepted record: what identifies the run ridden (no two riders ride one bit for bit), so the
  // back-end can refuse another rider's run sent as one's own; empty when the checker gives none.
  std::string run;

  static Verdict accept(std::string run = "") { return {true, "", "", std::move(run)}; }
  static Verdict refuse(std::string reason, std::string message) {
    return {false, std::move(reason), std::move(message), ""};
  }
};

class RecordChecker {
 public:
  virtual ~RecordChecker() = default;
  virtual Verdict check(std::string_view statistic, std::int32_t value, std::string_view replay) = 0;
};

}  // namespace mopo::backend

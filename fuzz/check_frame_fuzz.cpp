// Fuzzes the frames between the server and its check workers. The input is read as a job payload and as
// a verdict payload (what decodes must encode back to the same bytes), and then as a check worker's whole
// standard input, which must end the worker cleanly whatever it holds.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/net/backend/Protocol.h"
#include "services/backend/CheckPoolProcess.h"

namespace {

using namespace mopo::backend;

class EvenChecker final : public RecordChecker {
 public:
  Verdict check(std::string_view, std::int32_t value, std::string_view replay) override {
    if (value % 2) return Verdict::refuse(refusal::kNotReached, std::string(replay.substr(0, 32)));
    return Verdict::accept(std::string(replay.substr(0, 32)));
  }
};

void roundTrips(std::string_view payload) {
  if (auto job = decodeJobFrame(payload))
    if (encodeJobFrame(*job) != payload) std::abort();
  if (auto verdict = decodeVerdictFrame(payload))
    if (encodeVerdictFrame(*verdict) != payload) std::abort();
}

// The worker reads the input from a pipe and writes its verdicts to /dev/null.
void serve(std::string_view input) {
  int in[2];
  if (pipe(in) != 0) return;
  const int out = open("/dev/null", O_WRONLY);
  // A pipe holds 64 KiB, more than libFuzzer's inputs: the whole input goes in before the worker reads.
  if (out < 0 || write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) std::abort();
  close(in[1]);
  EvenChecker checker;
  const int status = serveCheckFrames(checker, in[0], out);
  if (status != 0 && status != 1) std::abort();
  close(in[0]);
  close(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 60000) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  roundTrips(input);
  serve(input);
  return 0;
}

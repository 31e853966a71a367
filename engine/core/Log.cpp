/*
 * Formats levelled messages and writes them to standard error or a file, with a copy to an
 * optional sink. The shorthands go through write, which counts warnings and errors atomically,
 * then holds the mutex that also guards changes of target and sink.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace mopo::log {
namespace {

struct State {
  std::mutex mutex;
  std::FILE* file = nullptr;
  Sink sink;
  std::atomic<int> warnings{0};
  std::atomic<int> errors{0};
};

State& state() {
  // Built on first use, so logging works even during static initialisation.
  static State s;
  return s;
}

const char* prefix(Level level) {
  switch (level) {
    case Level::Info: return "info";
    case Level::Warning: return "warning";
    case Level::Error: return "error";
  }
  return "?";
}

}  // namespace

void write(Level level, std::string_view message) {
  State& s = state();
  if (level == Level::Warning) ++s.warnings;
  if (level == Level::Error) ++s.errors;
  std::lock_guard lock(s.mutex);
  std::FILE* out = s.file ? s.file : stderr;
  // The explicit length is needed because a string_view need not end in a null character.
  std::fprintf(out, "[%s] %.*s\n", prefix(level), static_cast<int>(message.size()), message.data());
  std::fflush(out);
  // Called with the mutex held, so a sink must not log or change the target itself: the mutex is
  // not recursive.
  if (s.sink) s.sink(level, message);
}

void info(std::string_view message) { write(Level::Info, message); }
void warning(std::string_view message) { write(Level::Warning, message); }
void error(std::string_view message) { write(Level::Error, message); }

bool toFile(const std::string& path) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (path.empty()) {
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    return true;
  }
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return false;
  if (s.file) std::fclose(s.file);
  s.file = f;
  return true;
}

void setSink(Sink sink) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.sink = std::move(sink);
}

int warningCount() { return state().warnings.load(); }
int errorCount() { return state().errors.load(); }

}  // namespace mopo::log

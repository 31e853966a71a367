/*
 * Gives each distinct text a number in order of first use, from one process-wide table whose lock
 * guards both making a name and reading its text back.
 */
#include "engine/core/Name.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace mopo {
namespace {

struct Interner {
  std::mutex mutex;
  std::deque<std::string> texts{std::string()};  // deque keeps references stable
  std::unordered_map<std::string_view, std::uint32_t> ids{{std::string_view(), 0}};
};

Interner& interner() {
  static Interner i;
  return i;
}

}  // namespace

Name::Name(std::string_view text) {
  if (text.empty()) return;
  Interner& in = interner();
  std::lock_guard lock(in.mutex);
  auto it = in.ids.find(text);
  if (it != in.ids.end()) {
    id_ = it->second;
    return;
  }
  id_ = static_cast<std::uint32_t>(in.texts.size());
  const std::string& stored = in.texts.emplace_back(text);
  // The key views the stored copy, since the caller's text may be gone after this call.
  in.ids.emplace(std::string_view(stored), id_);
}

const std::string& Name::str() const {
  Interner& in = interner();
  std::lock_guard lock(in.mutex);
  return in.texts[id_];
}

}  // namespace mopo

/*
 * Appends to two lists of distinct entries, each searched linearly and capped at 256; a full list
 * drops new entries until it is cleared.
 */
#include "engine/core/LookupLog.h"

#include <algorithm>

namespace mopo {

void LookupLog::missedObject(Name name) {
  if (missed_.size() >= kLimit || std::find(missed_.begin(), missed_.end(), name) != missed_.end()) return;
  missed_.push_back(name);
}

void LookupLog::fault(std::string what) {
  if (faults_.size() >= kLimit || std::find(faults_.begin(), faults_.end(), what) != faults_.end()) return;
  faults_.push_back(std::move(what));
}

void LookupLog::clear() {
  missed_.clear();
  faults_.clear();
}

}  // namespace mopo

#pragma once
// What a scene looked for by name and did not find, and wiring faults seen while it was built and run
// (a binding to an object without the operation, an operation sent to nobody). In play these are also
// warnings in the debug log; the list lets a test fail on a misspelt name instead.
#include <string>
#include <vector>

#include "engine/core/Name.h"

namespace mopo {

class LookupLog {
 public:
  // Each name once; a scene that keeps asking for a missing name does not grow the list.
  void missedObject(Name name);
  void fault(std::string what);
  void clear();

  const std::vector<Name>& missedObjects() const { return missed_; }
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  static constexpr std::size_t kLimit = 256;
  std::vector<Name> missed_;
  std::vector<std::string> faults_;
};

}  // namespace mopo

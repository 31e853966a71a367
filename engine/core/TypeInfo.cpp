/*
 * Finds a component type's operations and fields by name and fits loosely typed arguments to what
 * an operation takes. Lookups scan in the order of registration, so the first entry wins if a name
 * was added twice.
 */
#include "engine/core/TypeInfo.h"

#include <cmath>
#include <sstream>

namespace mopo {

const Operation* TypeInfo::findOperation(Name op) const {
  for (const Operation& o : ops_)
    if (o.name == op) return &o;
  return nullptr;
}

const Field* TypeInfo::findField(Name field) const {
  for (const Field& f : fields_)
    if (f.name == field) return &f;
  return nullptr;
}

// Convert before calling Operation::run: the wrappers made by TypeBuilder read the argument with
// std::get, which throws on a different kind.
std::optional<Arg> convertArg(const Arg& arg, ArgKind kind) {
  switch (kind) {
    case ArgKind::None: return Arg{};
    case ArgKind::Int:
      if (auto* i = std::get_if<int>(&arg)) return Arg{*i};
      // Rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
      if (auto* f = std::get_if<float>(&arg)) return Arg{static_cast<int>(std::lround(*f))};
      return std::nullopt;
    case ArgKind::Float:
      if (auto* f = std::get_if<float>(&arg)) return Arg{*f};
      if (auto* i = std::get_if<int>(&arg)) return Arg{static_cast<float>(*i)};
      return std::nullopt;
    case ArgKind::Text:
      if (auto* s = std::get_if<std::string>(&arg)) return Arg{*s};
      return std::nullopt;
  }
  return std::nullopt;
}

std::string describe(const Arg& arg) {
  std::ostringstream out;
  if (auto* i = std::get_if<int>(&arg)) out << "int " << *i;
  else if (auto* f = std::get_if<float>(&arg)) out << "float " << *f;
  else if (auto* s = std::get_if<std::string>(&arg)) out << "text \"" << *s << "\"";
  else out << "no argument";
  return out.str();
}

}  // namespace mopo

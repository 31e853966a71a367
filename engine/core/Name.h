#pragma once
// Interned names: a name is compared and hashed as a small integer, so operations and objects can be
// looked up by name without string work in the hot path.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace mopo {

class Name {
 public:
  Name() = default;
  Name(std::string_view text);   // NOLINT: implicit on purpose, names are written as literals
  Name(const char* text) : Name(std::string_view(text)) {}  // NOLINT
  Name(const std::string& text) : Name(std::string_view(text)) {}  // NOLINT

  std::uint32_t id() const { return id_; }
  const std::string& str() const;
  bool empty() const { return id_ == 0; }
  bool operator==(const Name& o) const { return id_ == o.id_; }
  bool operator!=(const Name& o) const { return id_ != o.id_; }
  bool operator<(const Name& o) const { return id_ < o.id_; }

 private:
  std::uint32_t id_ = 0;  // 0 is the empty name
};

}  // namespace mopo

template <>
struct std::hash<mopo::Name> {
  std::size_t operator()(const mopo::Name& n) const noexcept { return n.id(); }
};

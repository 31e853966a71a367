#pragma once
// What a component type offers by name: operations (run by name with zero or one argument), routines
// (started by name) and fields (read and written by name for inspection and scripted runs).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Name.h"
#include "engine/core/Routine.h"

namespace mopo {

class Component;
class GameObject;

// Hands a routine to its component (defined with Component).
void startRoutineOn(Component& c, Routine routine);

// The argument of an operation sent by name.
using Arg = std::variant<std::monostate, int, float, std::string>;

// A field value as seen from outside: scripts print it, tests compare it.
using Value = std::variant<std::monostate, int, float, bool, std::string, Vec2, Vec3, Color>;

enum class ArgKind { None, Int, Float, Text };

// Whether an operation is a given member function: typed binds and sends find the operation (and so
// its name) from a member pointer, so a misspelt member fails to compile instead of warning in play.
using MemberTest = std::function<bool(const std::type_info& pointerType, const void* pointer)>;

struct Operation {
  Name name;
  ArgKind kind = ArgKind::None;
  bool isRoutine = false;
  std::function<void(Component&, const Arg&)> run;
  MemberTest is;  // empty for operations not made from a member function
};

template <class F>
MemberTest memberTest(F member) {
  return [member](const std::type_info& type, const void* pointer) {
    return type == typeid(F) && *static_cast<const F*>(pointer) == member;
  };
}

struct Field {
  Name name;
  std::function<Value(const Component&)> get;
  std::function<bool(Component&, const Value&)> set;  // false when the value has the wrong kind
};

class TypeInfo {
 public:
  explicit TypeInfo(std::string name) : name_(std::move(name)), id_(name_) {}

  const std::string& name() const { return name_; }
  Name id() const { return id_; }
  const Operation* findOperation(Name op) const;
  // The operation registered from this member function; null when the type does not register it.
  template <class F>
  const Operation* operationFor(F member) const {
    for (const Operation& o : ops_)
      if (o.is && o.is(typeid(F), &member)) return &o;
    return nullptr;
  }
  const Field* findField(Name field) const;
  const std::vector<Operation>& operations() const { return ops_; }
  const std::vector<Field>& fields() const { return fields_; }

  void addOperation(Operation op) { ops_.push_back(std::move(op)); }
  void addField(Field f) { fields_.push_back(std::move(f)); }

 private:
  std::string name_;
  Name id_;
  std::vector<Operation> ops_;
  std::vector<Field> fields_;
};

// Converts an argument for an operation of the given kind; numbers convert between int and float.
std::optional<Arg> convertArg(const Arg& arg, ArgKind kind);
std::string describe(const Arg& arg);

// Builds a TypeInfo for component type T from member pointers.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(std::string name) : info_(std::move(name)) {}

  TypeBuilder& op(std::string_view name, void (T::*fn)()) {
    info_.addOperation({Name(name), ArgKind::None, false,
                        [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); }, memberTest(fn)});
    return *this;
  }
  TypeBuilder& op(std::string_view name, void (T::*fn)(int)) {
    info_.addOperation({Name(name), ArgKind::Int, false,
                        [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(std::get<int>(a)); },
                        memberTest(fn)});
    return *this;
  }
  TypeBuilder& op(std::string_view name, void (T::*fn)(float)) {
    info_.addOperation({Name(name), ArgKind::Float, false,
                        [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(std::get<float>(a)); },
                        memberTest(fn)});
    return *this;
  }
  TypeBuilder& op(std::string_view name, void (T::*fn)(const std::string&)) {
    info_.addOperation(
        {Name(name), ArgKind::Text, false,
         [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(std::get<std::string>(a)); },
         memberTest(fn)});
    return *this;
  }
  // A waiting routine started by name.
  TypeBuilder& routine(std::string_view name, Routine (T::*fn)()) {
    info_.addOperation({Name(name), ArgKind::None, true,
                        [fn](Component& c, const Arg&) { startRoutineOn(c, (static_cast<T&>(c).*fn)()); },
                        memberTest(fn)});
    return *this;
  }
  TypeBuilder& routine(std::string_view name, Routine (T::*fn)(const std::string&)) {
    info_.addOperation({Name(name), ArgKind::Text, true,
                        [fn](Component& c, const Arg& a) {
                          startRoutineOn(c, (static_cast<T&>(c).*fn)(std::get<std::string>(a)));
                        },
                        memberTest(fn)});
    return *this;
  }

  // A data member of T or of one of its bases. A write by name wakes a dormant component: what it
  // slept on may have changed.
  template <class M, class B>
    requires std::is_base_of_v<B, T>
  TypeBuilder& field(std::string_view name, M B::*member) {
    info_.addField({Name(name),
                    [member](const Component& c) { return toValue(static_cast<const T&>(c).*member); },
                    [member](Component& c, const Value& v) {
                      T& t = static_cast<T&>(c);
                      if (!fromValue(v, t.*member)) return false;
                      t.wake();
                      return true;
                    }});
    return *this;
  }
  // A read-only field computed by a function (references, derived values).
  TypeBuilder& readonly(std::string_view name, std::function<Value(const T&)> get) {
    info_.addField({Name(name), [get](const Component& c) { return get(static_cast<const T&>(c)); },
                    [](Component&, const Value&) { return false; }});
    return *this;
  }

  TypeInfo build() { return std::move(info_); }

 private:
  template <class M>
  static Value toValue(const M& m) {
    if constexpr (std::is_same_v<M, bool> || std::is_same_v<M, int> || std::is_same_v<M, float> ||
                  std::is_same_v<M, std::string> || std::is_same_v<M, Vec2> || std::is_same_v<M, Vec3> ||
                  std::is_same_v<M, Color>)
      return m;
    else if constexpr (std::is_same_v<M, double>)
      return static_cast<float>(m);
    else if constexpr (std::is_enum_v<M>)
      return static_cast<int>(m);
    else
      return std::monostate{};
  }
  template <class M>
  static bool fromValue(const Value& v, M& m) {
    if constexpr (std::is_same_v<M, float> || std::is_same_v<M, double>) {
      if (auto* f = std::get_if<float>(&v)) return m = static_cast<M>(*f), true;
      if (auto* i = std::get_if<int>(&v)) return m = static_cast<M>(*i), true;
      return false;
    } else if constexpr (std::is_same_v<M, int>) {
      if (auto* i = std::get_if<int>(&v)) return m = *i, true;
      return false;
    } else if constexpr (std::is_same_v<M, bool>) {
      if (auto* b = std::get_if<bool>(&v)) return m = *b, true;
      if (auto* i = std::get_if<int>(&v)) return m = *i != 0, true;
      return false;
    } else if constexpr (std::is_same_v<M, std::string> || std::is_same_v<M, Vec2> || std::is_same_v<M, Vec3> ||
                         std::is_same_v<M, Color>) {
      if (auto* x = std::get_if<M>(&v)) return m = *x, true;
      return false;
    } else {
      return false;
    }
  }

  TypeInfo info_;
};

}  // namespace mopo

// Declares the reflection hooks of a component class; define staticType() in the .cpp with a TypeBuilder.
#define MOPO_COMPONENT(Type)                                              \
 public:                                                                  \
  static const ::mopo::TypeInfo& staticType();                            \
  const ::mopo::TypeInfo& type() const override { return staticType(); } \
                                                                          \
 private:


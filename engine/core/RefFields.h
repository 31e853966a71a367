#pragma once
// Object references as named fields: read as the object's name (empty when unset or gone), written
// with an object's name (found among the scene's active objects) or empty text to clear. For scripted
// runs and inspection; never used per frame.
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"

namespace mopo {

// The name of the object a reference points at (a component's object for a component), empty when it
// is unset or gone: how scripts and inspection see references.
template <class T>
std::string refName(const Ref<T>& ref) {
  if (!ref) return {};
  if constexpr (std::is_same_v<T, GameObject>)
    return ref->name();
  else
    return ref->gameObject().name();
}

template <class T>
Field objectRefField(std::string_view name, Ref<GameObject> T::*member) {
  return Field{Name(name),
               [member](const Component& c) {
                 return Value{refName(static_cast<const T&>(c).*member)};
               },
               [member](Component& c, const Value& v) {
                 const auto* text = std::get_if<std::string>(&v);
                 if (!text) return false;
                 if (text->empty()) {
                   static_cast<T&>(c).*member = nullptr;
                   return true;
                 }
                 GameObject* found = c.scene().find(Name(*text));
                 if (!found) return false;
                 static_cast<T&>(c).*member = found;
                 return true;
               }};
}

}  // namespace mopo

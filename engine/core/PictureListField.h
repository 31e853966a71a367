#pragma once
// A list of picture names as one named field: read as the names joined by commas, written the same
// way (empty text for an empty list). For scripted runs and inspection; never used per step.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

namespace mopo {

template <class T>
Field pictureListField(std::string_view name, std::vector<std::string> T::*member) {
  return Field{Name(name),
               [member](const Component& c) {
                 std::string joined;
                 for (const std::string& s : static_cast<const T&>(c).*member) {
                   if (!joined.empty()) joined += ',';
                   joined += s;
                 }
                 return Value{joined};
               },
               [member](Component& c, const Value& v) {
                 const auto* text = std::get_if<std::string>(&v);
                 if (!text) return false;
                 std::vector<std::string> names;
                 std::size_t from = 0;
                 while (!text->empty() && from <= text->size()) {
                   std::size_t comma = text->find(',', from);
                   if (comma == std::string::npos) comma = text->size();
                   names.push_back(text->substr(from, comma - from));
                   from = comma + 1;
                 }
                 static_cast<T&>(c).*member = std::move(names);
                 return true;
               }};
}

}  // namespace mopo

/*
 * Lets scripts write and read single profile entries. Both commands hold the store by reference,
 * so it must outlive the runner's use of them. A value that does not parse is reported and leaves
 * the store as it was.
 */
#include "game/profile/ProfileCommands.h"

#include <charconv>
#include <cmath>

#include "engine/script/ScriptRunner.h"
#include "game/profile/ProfileStore.h"

namespace mopo {

void addProfileCommands(ScriptRunner& runner, ProfileStore& store) {
  runner.addCommand("set-profile", [&store](ScriptRunner& r, const std::vector<std::string>& a) {
    if (a.size() < 3) return r.error("usage: set-profile KEY int|float|text VALUE");
    const std::string& key = a[0];
    const std::string& kind = a[1];
    if (kind == "int") {
      std::int32_t v = 0;
      auto [p, ec] = std::from_chars(a[2].data(), a[2].data() + a[2].size(), v);
      // Parsing must use up the whole argument: "12x" stops at the x and is refused, as is a
      // number beyond 32 bits.
      if (ec != std::errc() || p != a[2].data() + a[2].size()) return r.error("not an integer: " + a[2]);
      store.setInt(key, v);
    } else if (kind == "float") {
      float v = 0;
      auto [p, ec] = std::from_chars(a[2].data(), a[2].data() + a[2].size(), v);
      // from_chars also accepts "inf" and "nan", hence the extra finite check.
      if (ec != std::errc() || p != a[2].data() + a[2].size() || !std::isfinite(v)) return r.error("not a number: " + a[2]);
      store.setFloat(key, v);
    } else if (kind == "text") {
      std::string t;
      // Joins the remaining arguments with single spaces, so the words hello and world are stored
      // as "hello world".
      for (std::size_t i = 2; i < a.size(); ++i) t += (i > 2 ? " " : "") + a[i];
      store.setString(key, t);
    } else {
      r.error("unknown type " + kind + " (int, float or text)");
    }
  });

  runner.addCommand("get-profile", [&store](ScriptRunner& r, const std::vector<std::string>& a) {
    if (a.size() != 1) return r.error("usage: get-profile KEY");
    const std::string& key = a[0];
    // Each key is reported as the type it holds; an absent key reads as null.
    nlohmann::json value;
    // Asking for the type first keeps the getter matched to the entry; a mismatched getter would
    // log a warning and return a default.
    switch (store.typeOf(key)) {
      case ProfileType::Absent: value = nullptr; break;
      case ProfileType::Int: value = store.getInt(key); break;
      case ProfileType::Float: value = store.getFloat(key); break;
      case ProfileType::Text: value = store.getString(key); break;
    }
    r.print({{"get-profile", key}, {"value", value}});
  });
}

}  // namespace mopo

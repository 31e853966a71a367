#include "game/garage/GarageComponents.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"

namespace mopo {
namespace {

// Scenes bind buttons and scripts read fields by these names: the daily bonus's must all be there, and
// no name may mean two things.
TEST(GarageComponents, EveryNamedMemberIsRegisteredOnce) {
  const std::map<std::string, std::vector<std::string>> expected = {
      {"dailybonus",
       {"timee", "soita1", "soita2", "soita3", "howmanyday", "dayis", "lastday", "coins", "coins2",
        "howmanytimesplayed", "paivaon", "paivanumero", "skybox2", "skybox3", "coinsound1", "coinsound2",
        "coinsound3"}},
      {"dailybonusbutton",
       {"clickmee", "soitacoinssit", "newcoins", "newcoins2", "coins", "coins2", "toimii"}},
      {"Clock",
       {"hour", "minutes", "seconds", "realTime", "clockSpeed", "msecs", "pointerSeconds", "pointerMinutes",
        "pointerHours", "pointerSeconds2", "pointerMinutes2", "pointerHours2"}},
  };
  std::set<std::string> types;
  for (const TypeInfo* t : garageComponentTypes()) {
    EXPECT_TRUE(types.insert(t->name()).second) << "type " << t->name();
    std::set<std::string> members;
    for (const Field& f : t->fields())
      EXPECT_TRUE(members.insert(f.name.str()).second) << t->name() << "." << f.name.str();
    for (const Operation& o : t->operations())
      EXPECT_TRUE(members.insert(o.name.str()).second) << t->name() << "." << o.name.str();
    auto it = expected.find(t->name());
    if (it == expected.end()) continue;
    for (const std::string& m : it->second) EXPECT_TRUE(members.count(m)) << t->name() << "." << m;
  }
  for (const auto& [name, members] : expected) EXPECT_TRUE(types.count(name)) << name;
  // The waiting routines are started by name, so they must be routines.
  for (const TypeInfo* t : garageComponentTypes())
    for (const char* r : {"timee", "soitacoinssit"})
      if (const Operation* op = t->findOperation(Name(r))) {
        EXPECT_TRUE(op->isRoutine) << r;
      }
}

}  // namespace
}  // namespace mopo

/*
 * Checks the registered garage component types against a table of names, then checks that one
 * operation takes an integer. A name passes as either a field or an operation.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "game/garage/GarageComponents.h"

namespace mopo {
namespace {

// The garage's buttons and scripts reach the selection components by these names.
TEST(SelectionTypes, EveryNamedMemberIsRegistered) {
  const std::map<std::string, std::vector<std::string>> expected = {
      {"selectbike", {"bikenumber", "clickmee"}},
      {"daystounlock", {}},
      {"buyparts", {"mytype", "mynumber", "moponumero", "checkmee", "clickmee"}},
      {"levelbutton", {"mylevel", "unlocked", "stars", "star1", "star2", "star3", "tyhja", "checkme", "clickme"}},
      {"unlocklevelia", {"onkoalatekstia"}},
      {"trackselectia", {"selectrack"}},
  };
  // Indexed by name for the lookups below. The ASSERT on count comes before types[name], which
  // would otherwise insert a null pointer to be dereferenced.
  std::map<std::string, const TypeInfo*> types;
  for (const TypeInfo* t : garageComponentTypes()) types[t->name()] = t;
  for (const auto& [name, members] : expected) {
    ASSERT_TRUE(types.count(name)) << name;
    const TypeInfo& t = *types[name];
    for (const std::string& m : members)
      EXPECT_TRUE(t.findField(Name(m)) || t.findOperation(Name(m))) << name << "." << m;
  }
  // The loop has already proved that this type is present.
  const Operation* select = types["trackselectia"]->findOperation(Name("selectrack"));
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(select->kind, ArgKind::Int);
}

}  // namespace
}  // namespace mopo

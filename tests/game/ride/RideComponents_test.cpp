#include "game/ride/RideComponents.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/TypeInfo.h"

namespace mopo {
namespace {

// Scripts and sends find types, fields and operations by name: each name must mean one thing.
TEST(RideComponents, EveryTypeAndMemberNameIsUnique) {
  std::set<std::string> types;
  for (const TypeInfo* t : rideComponentTypes()) {
    EXPECT_TRUE(types.insert(t->name()).second) << "type " << t->name();
    std::set<std::string> members;
    for (const Field& f : t->fields()) EXPECT_TRUE(members.insert(f.name.str()).second) << t->name() << "." << f.name.str();
    for (const Operation& o : t->operations())
      EXPECT_TRUE(members.insert(o.name.str()).second) << t->name() << "." << o.name.str();
  }
  EXPECT_TRUE(types.count("MobileCarController"));
}

}  // namespace
}  // namespace mopo

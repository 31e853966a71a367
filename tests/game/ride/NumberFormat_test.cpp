#include "game/ride/NumberFormat.h"

#include <gtest/gtest.h>

namespace mopo {
namespace {

TEST(NumberFormat, NearestWholeNumberAndNothingForZero) {
  struct Row {
    float value;
    const char* text;
  };
  for (Row r : {Row{0, ""}, Row{0.4f, ""}, Row{-0.4f, ""}, Row{0.6f, "1"}, Row{2.5f, "3"}, Row{16.2f, "16"},
                Row{-3.6f, "-4"}, Row{1234567.f, "1234567"}, Row{99999.5f, "100000"},
                // Either side of where integer printing hands over to the general one.
                Row{-2.5e10f, "-24999999488"}, Row{8.9e15f, "8900000092258304"}, Row{1e16f, "10000000272564224"},
                Row{3e38f, "300000000549775575777803994281145270272"}}) {
    EXPECT_EQ(formatWhole(r.value), r.text) << r.value;
  }
}

}  // namespace
}  // namespace mopo

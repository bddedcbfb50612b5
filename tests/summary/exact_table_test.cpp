// The table of exact values on six nodes against their enumeration, which takes seconds of
// every core in an optimised build and longer under the sanitizers.
#include <gtest/gtest.h>

#include "summary/exact_values.hpp"

namespace mvrcg {
namespace {

TEST(ExactValues, TabledForSixNodesAsTheEnumerationGivesThem) {
  const std::optional<ExactValues> tabled = exactValues(6);
  ASSERT_TRUE(tabled.has_value());
  EXPECT_EQ(*tabled, enumeratedValues(6, 6));
}

}  // namespace
}  // namespace mvrcg

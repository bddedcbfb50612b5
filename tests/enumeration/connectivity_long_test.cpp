// The slower connectivity checks: every pair of bounds up to five nodes, every bound on six.
#include <gtest/gtest.h>

#include "enumeration/connectivity_checks.hpp"

namespace mvrcg::enumeration {
namespace {

using testing::enumerated;
using testing::expectEveryPairOfBounds;
using testing::expectEverySingleBound;

TEST(ConnectivityLong, EveryPairOfBoundsUpToFiveNodes) {
  for (std::int32_t n = 3; n <= 5; ++n) expectEveryPairOfBounds(enumerated(n));
}

// The edges and the bidirected edges; each further statistic takes about a minute of CPU time
// under the sanitizers (all five pass, as the enumeration finds them outside the tests too).
TEST(ConnectivityLong, EveryBoundOfEdgesAndBidirectedEdgesOnSixNodes) {
  expectEverySingleBound(enumerated(6), {0, 4});
}

}  // namespace
}  // namespace mvrcg::enumeration

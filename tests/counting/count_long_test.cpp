// The estimates against the exact counts of the enumeration: their intervals must be honest.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "counting/chain_graph_count.hpp"
#include "counting/count_estimate.hpp"
#include "enumeration/equivalence_classes.hpp"
#include "summary/exact_values.hpp"

namespace mvrcg {
namespace {

CountEstimate estimated(std::int32_t n, std::uint32_t seed, Share share = Share::None) {
  CountSettings settings;
  settings.n = n;
  settings.seed = seed;
  settings.threads = 2;
  settings.relativeError = 0.05;
  settings.share = share;
  return estimateCount(settings);
}

double exactShare(std::int32_t n, Statistic statistic) {
  return exactMean(*exactValues(n), statistic).value();
}

double exactCount(std::int32_t n) { return static_cast<double>(exactValues(n)->essentialGraphs); }

// The estimate within three of its standard errors (on the log scale, as its interval is
// drawn) of the exact value, and the 95 % interval reported around it.
void expectNear(const CountEstimate& estimate, double exact, const std::string& what) {
  const bool inside = estimate.low <= exact && exact <= estimate.high;
  std::cout << what << ": " << estimate.estimate << " in [" << estimate.low << ", " << estimate.high
            << "], exact " << exact << (inside ? "" : "  (outside the 95 % interval)") << "\n";
  EXPECT_LE(std::abs(std::log(estimate.estimate / exact)), 3 * estimate.logStandardError) << what;
}

TEST(CountLong, EstimatesAreNearTheExactCountsUpToSixNodes) {
  for (std::int32_t n = 2; n <= 6; ++n)
    expectNear(estimated(n, 1), exactCount(n), "count n " + std::to_string(n));
  for (std::int32_t n = 4; n <= 6; ++n) {
    expectNear(estimated(n, 2, Share::NoBidirected), exactShare(n, STAT_NO_BIDIRECTED),
               "no_bidirected n " + std::to_string(n));
    expectNear(estimated(n, 3, Share::UndirectedOnly),
               exactShare(n, STAT_NO_DIRECTED_NO_BIDIRECTED),
               "undirected_only n " + std::to_string(n));
  }
}

// Twenty seeds on five nodes: about 19 of their 95 % intervals should hold the exact count; 15
// or fewer would mean standard errors too small by a quarter or more.
TEST(CountLong, TwentySeedsCoverTheExactCountOnFiveNodes) {
  const double exact = exactCount(5);
  int covered = 0;
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    const CountEstimate estimate = estimated(5, seed);
    covered += estimate.low <= exact && exact <= estimate.high ? 1 : 0;
  }
  std::cout << covered << " of 20 intervals hold the exact count " << exact << "\n";
  EXPECT_GE(covered, 15);
}

TEST(CountLong, ChainGraphsOnSixNodesAreTheMembersOfAllClasses) {
  std::uint64_t members = 0;
  for (const auto& c : enumeration::equivalenceClasses(6, 2)) members += c.memberCount;
  EXPECT_EQ(chainGraphCount(6), std::to_string(members));
  EXPECT_EQ(members, 28903216u);
}

}  // namespace
}  // namespace mvrcg

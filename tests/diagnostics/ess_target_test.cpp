#include "diagnostics/ess_target.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace mvrcg {
namespace {

// Six statistics of `chains` chains of `n` samples: AR(1) series with coefficient phi (the same
// process for each statistic), each starting `warmup` samples 8 standard deviations off.
std::vector<ChainDraws> statisticsOf(std::size_t chains, std::size_t n, double phi,
                                     std::size_t warmup, std::uint64_t seed) {
  std::mt19937_64 engine(seed);
  std::normal_distribution<double> normal;
  std::vector<ChainDraws> statistics(6, ChainDraws(chains));
  for (auto& statistic : statistics) {
    for (auto& chain : statistic) {
      double x = normal(engine) / std::sqrt(1.0 - phi * phi);
      for (std::size_t i = 0; i < n; ++i) {
        chain.push_back(x + (i < warmup ? 8.0 / std::sqrt(1.0 - phi * phi) : 0.0));
        x = phi * x + normal(engine);
      }
    }
  }
  return statistics;
}

// AR(1) with phi = 0.9 has an autocorrelation time of 19 samples: a spacing of about 38, at
// which 4 chains of 20000 samples after a warm-up of 500 keep about 4 x 513 near-independent
// samples, worth about that many draws.
TEST(CheckTarget, FindsTheWarmUpAndTheSpacingAndJudgesTheKeptSamples) {
  const std::vector<ChainDraws> statistics = statisticsOf(4, 20500, 0.9, 500, 1);
  const TargetCheck met = checkTarget(statistics, 1500.0);
  EXPECT_EQ(met.samples, 20500);
  EXPECT_TRUE(met.warmupFound);
  EXPECT_NEAR(double(met.warmup), 500.0, 50.0);
  EXPECT_NEAR(double(met.thin), 38.0, 4.0);
  EXPECT_EQ(met.kept, (20500 - met.warmup + met.thin - 1) / met.thin);
  ASSERT_TRUE(met.leastEss && met.largestRhat);
  EXPECT_NEAR(*met.leastEss / (4.0 * double(met.kept)), 1.0, 0.25);
  EXPECT_LT(*met.largestRhat, TARGET_RHAT);
  EXPECT_TRUE(met.reached);
  // The same samples do not reach four times the target.
  const TargetCheck unmet = checkTarget(statistics, 4.0 * *met.leastEss);
  EXPECT_FALSE(unmet.reached);
  EXPECT_EQ(unmet.warmup, met.warmup);
  EXPECT_EQ(unmet.thin, met.thin);
}

TEST(CheckTarget, IsNotReachedBeforeTheChainsSettleOrAgree) {
  // A level that falls all along: no warm-up found, whatever the ESS.
  std::vector<ChainDraws> falling = statisticsOf(4, 2000, 0.5, 0, 2);
  for (auto& chain : falling[0])
    for (std::size_t i = 0; i < chain.size(); ++i) chain[i] += 20.0 * (1.0 - double(i) / 2000.0);
  const TargetCheck climbing = checkTarget(falling, 10.0);
  EXPECT_FALSE(climbing.warmupFound);
  EXPECT_FALSE(climbing.reached);
  // AR(1) with phi = 0.5 has an autocorrelation time of 3 samples: a spacing of about 6, and
  // the target of 10 is reached. With one chain of one statistic half a standard deviation off
  // the others, the autocorrelations over all chains stay high: the spacing grows so far that
  // the few samples kept are not enough, and their R-hat is above 1.01.
  std::vector<ChainDraws> apart = statisticsOf(4, 5000, 0.5, 0, 3);
  const TargetCheck together = checkTarget(apart, 10.0);
  EXPECT_LE(together.thin, 8);
  EXPECT_TRUE(together.reached);
  for (double& v : apart[2][1]) v += 0.5 / std::sqrt(0.75);
  const TargetCheck split = checkTarget(apart, 10.0);
  EXPECT_GT(split.thin, 50);
  ASSERT_TRUE(split.largestRhat);
  EXPECT_GT(*split.largestRhat, TARGET_RHAT);
  EXPECT_FALSE(split.reached);
  // Constant statistics hold nothing up; only constant ones reach nothing.
  std::vector<ChainDraws> someConstant = statisticsOf(4, 5000, 0.0, 0, 4);
  for (auto& chain : someConstant[5]) chain.assign(chain.size(), 0.0);
  EXPECT_TRUE(checkTarget(someConstant, 1000.0).reached);
  std::vector<ChainDraws> allConstant(6, ChainDraws(2, std::vector<double>(100, 1.0)));
  EXPECT_FALSE(checkTarget(allConstant, 1.0).reached);
}

TEST(NextTargetCheck, GrowsByAFifthAndEndsAtTheLastSample) {
  EXPECT_EQ(nextTargetCheck(0, 100000), 1000);
  EXPECT_EQ(nextTargetCheck(1000, 100000), 2000);
  EXPECT_EQ(nextTargetCheck(5000, 100000), 6000);
  EXPECT_EQ(nextTargetCheck(6000, 100000), 7200);
  EXPECT_EQ(nextTargetCheck(0, 300), 300);
  EXPECT_EQ(nextTargetCheck(99000, 100000), 100000);
}

}  // namespace
}  // namespace mvrcg

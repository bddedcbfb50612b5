#include "diagnostics/ess_target.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace mvrcg {
namespace {

// Six statistics of `chains` chains of `n` samples: AR(1) series with coefficient phi (the same
// process for each statistic), each starting `warmup` samples 8 standard deviations off; as a
// planned run keeps them, [chain][statistic].
std::vector<std::vector<BatchedSeries>> statisticsOf(std::size_t chains, std::size_t n, double phi,
                                                     std::size_t warmup, std::uint64_t seed) {
  std::mt19937_64 engine(seed);
  std::normal_distribution<double> normal;
  std::vector<std::vector<BatchedSeries>> statistics(chains, std::vector<BatchedSeries>(6));
  for (auto& chain : statistics) {
    for (auto& statistic : chain) {
      double x = normal(engine) / std::sqrt(1.0 - phi * phi);
      for (std::size_t i = 0; i < n; ++i) {
        statistic.add(x + (i < warmup ? 8.0 / std::sqrt(1.0 - phi * phi) : 0.0));
        x = phi * x + normal(engine);
      }
    }
  }
  return statistics;
}

TEST(BatchedSeries, KeepsBoundedBatchesOfTheDraws) {
  BatchedSeries series;
  for (int i = 0; i < 3000; ++i) series.add(i);
  EXPECT_EQ(series.draws(), 3000);
  // Merged at 1024 and at 2048 draws: batches of 4, of which 750 are full.
  EXPECT_EQ(series.batchSize(), 4);
  ASSERT_EQ(series.fullBatches(), 750u);
  EXPECT_EQ(series.means().front(), 1.5);
  EXPECT_EQ(series.means(749).front(), 2997.5);
  EXPECT_EQ(series.sum(0), 2999.0 * 3000.0 / 2.0);
  EXPECT_EQ(series.squares(749), 2996.0 * 2996 + 2997.0 * 2997 + 2998.0 * 2998 + 2999.0 * 2999);
  EXPECT_FALSE(series.rarerOfTwo());
  BatchedSeries indicator;
  for (int i = 0; i < 100000; ++i) indicator.add(i % 1000 == 7 ? 1.0 : 0.0);
  EXPECT_EQ(indicator.rarerOfTwo(), 100);
  EXPECT_LE(indicator.fullBatches(), BatchedSeries::MOST_BATCHES);
}

// AR(1) with phi = 0.9 has an autocorrelation time of 19 samples: 4 chains of 20000 samples
// after a warm-up of 500 are worth about 4 x 20000 / 19 = 4200 independent ones.
TEST(CheckTarget, FindsTheWarmUpAndJudgesAllSamplesAfterIt) {
  const auto statistics = statisticsOf(4, 20500, 0.9, 500, 1);
  const TargetCheck met = checkTarget(statistics, 3000.0);
  EXPECT_EQ(met.samples, 20500);
  EXPECT_TRUE(met.warmupFound);
  // Found from batch means of 32 samples, in steps of five of them: at or after the climb.
  EXPECT_GE(met.warmup, 500 - 5 * statistics[0][0].batchSize());
  EXPECT_LE(met.warmup, 1500);
  EXPECT_EQ(met.thin, 1);
  EXPECT_GE(met.kept, 20500 - met.warmup - statistics[0][0].batchSize());
  ASSERT_TRUE(met.leastEss && met.largestRhat);
  EXPECT_NEAR(*met.leastEss / (4.0 * double(met.kept) / 19.0), 1.0, 0.25);
  EXPECT_LT(*met.largestRhat, TARGET_RHAT);
  EXPECT_TRUE(met.reached);
  // The same samples do not reach twice what they are worth.
  const TargetCheck unmet = checkTarget(statistics, 2.0 * *met.leastEss);
  EXPECT_FALSE(checkTarget(statistics, *met.leastEss).reached);  // short of the margin
  EXPECT_FALSE(unmet.reached);
  EXPECT_EQ(unmet.warmup, met.warmup);
}

TEST(CheckTarget, IsNotReachedBeforeTheChainsSettleOrAgree) {
  // A level that falls all along: no warm-up found, whatever the ESS.
  std::vector<std::vector<BatchedSeries>> falling(4, std::vector<BatchedSeries>(6));
  const auto noise = statisticsOf(4, 2000, 0.5, 0, 2);
  for (std::size_t c = 0; c < 4; ++c) {
    falling[c] = noise[c];
    falling[c][0] = BatchedSeries();
    for (int i = 0; i < 2000; ++i) falling[c][0].add(20.0 * (1.0 - i / 2000.0));
  }
  const TargetCheck climbing = checkTarget(falling, 10.0);
  EXPECT_FALSE(climbing.warmupFound);
  EXPECT_FALSE(climbing.reached);
  // AR(1) with phi = 0.5 reaches the target of 10; with one chain of one statistic half a
  // standard deviation off the others, R-hat is above 1.01.
  const auto together = statisticsOf(4, 5000, 0.5, 0, 3);
  EXPECT_TRUE(checkTarget(together, 10.0).reached);
  std::vector<std::vector<BatchedSeries>> apart(4, std::vector<BatchedSeries>(6));
  {
    std::mt19937_64 engine(3);
    std::normal_distribution<double> normal;
    for (std::size_t c = 0; c < 4; ++c)
      for (std::size_t s = 0; s < 6; ++s) {
        double x = 0.0;
        for (int i = 0; i < 5000; ++i) {
          x = 0.5 * x + normal(engine);
          apart[c][s].add(x + (c == 1 && s == 2 ? 0.5 / std::sqrt(0.75) : 0.0));
        }
      }
  }
  const TargetCheck split = checkTarget(apart, 10.0);
  ASSERT_TRUE(split.largestRhat);
  EXPECT_GT(*split.largestRhat, TARGET_RHAT);
  EXPECT_EQ(split.largestRhatStatistic, 2u);
  EXPECT_FALSE(split.reached);
  // Constant statistics hold nothing up; only constant ones reach nothing.
  auto someConstant = statisticsOf(4, 5000, 0.0, 0, 4);
  for (auto& chain : someConstant) {
    chain[5] = BatchedSeries();
    for (int i = 0; i < 5000; ++i) chain[5].add(0.0);
  }
  EXPECT_TRUE(checkTarget(someConstant, 1000.0).reached);
  std::vector<std::vector<BatchedSeries>> allConstant(2, std::vector<BatchedSeries>(6));
  for (auto& chain : allConstant)
    for (auto& statistic : chain)
      for (int i = 0; i < 100; ++i) statistic.add(1.0);
  EXPECT_FALSE(checkTarget(allConstant, 1.0).reached);
}

// The R-hat that the plan judges is that of the draws, as the summary's is, though it keeps only
// batch sums: with halves of whole batches, the split R-hat of the draws themselves.
TEST(CheckTarget, JudgesTheRhatOfTheDrawsThemselves) {
  constexpr std::size_t CHAINS = 4;
  constexpr std::size_t DRAWS = 4096;  // 512 batches of 8: halves of 2048 draws
  std::mt19937_64 engine(5);
  std::normal_distribution<double> normal;
  std::vector<ChainDraws> draws(6, ChainDraws(CHAINS));
  std::vector<std::vector<BatchedSeries>> statistics(CHAINS, std::vector<BatchedSeries>(6));
  for (std::size_t c = 0; c < CHAINS; ++c)
    for (std::size_t s = 0; s < 6; ++s) {
      double x = normal(engine) / std::sqrt(1.0 - 0.95 * 0.95);
      for (std::size_t i = 0; i < DRAWS; ++i) {
        const double value = x + (c == 1 && s == 3 ? 0.4 : 0.0);
        draws[s][c].push_back(value);
        statistics[c][s].add(value);
        x = 0.95 * x + normal(engine);
      }
    }
  const TargetCheck check = checkTarget(statistics, 10.0);
  ASSERT_EQ(check.warmup, 0);
  ASSERT_EQ(statistics[0][0].fullBatches(), 512u);
  double largest = 0.0;
  std::size_t largestStatistic = 0;
  for (std::size_t s = 0; s < 6; ++s) {
    const double rhat = basicRhat(splitChains(draws[s]));
    if (rhat > largest) {
      largest = rhat;
      largestStatistic = s;
    }
  }
  ASSERT_TRUE(check.largestRhat);
  EXPECT_NEAR(*check.largestRhat, largest, 1e-9);
  EXPECT_EQ(check.largestRhatStatistic, largestStatistic);
}

TEST(NextTargetCheck, GrowsByATenthAndEndsAtTheLastSample) {
  EXPECT_EQ(nextTargetCheck(0, 100000), 1000);
  EXPECT_EQ(nextTargetCheck(1000, 100000), 2000);
  EXPECT_EQ(nextTargetCheck(5000, 100000), 6000);
  EXPECT_EQ(nextTargetCheck(20000, 100000), 22000);
  EXPECT_EQ(nextTargetCheck(0, 300), 300);
  EXPECT_EQ(nextTargetCheck(99000, 100000), 100000);
}

// Where the least ESS grows with the samples after the warm-up, the next check lies at 95 % of
// where it would reach the target, at most four times as far, while the ESS is short of 90 % of
// the target.
TEST(NextTargetCheck, GoesToWhereTheTargetWouldBeReached) {
  TargetCheck last;
  last.samples = 4000;
  last.warmupFound = true;
  last.warmup = 1000;
  last.leastEss = 500.0;
  // 95 % of 3000 x 1050 / 500 after the warm-up.
  EXPECT_EQ(nextTargetCheck(last, 1000.0, 100000), 1000 + 5985);
  last.leastEss = 10.0;
  EXPECT_EQ(nextTargetCheck(last, 1000.0, 100000), 16000);
  EXPECT_EQ(nextTargetCheck(last, 1000.0, 9000), 9000);
  // From 90 % of the target on: 104 % of where it would be reached, at least 1000 samples on.
  last.leastEss = 1040.0;
  EXPECT_EQ(nextTargetCheck(last, 1000.0, 100000), 5000);
  last.samples = 40000;
  last.warmup = 0;
  last.leastEss = 1000.0;
  EXPECT_EQ(nextTargetCheck(last, 1000.0, 100000), 43680);  // a tenth on would be 44000
  last.samples = 10000;
  last.leastEss = 1049.0;
  EXPECT_EQ(nextTargetCheck(last, 1000.0, 100000), 11000);
  last.samples = 4000;
  last.warmup = 1000;
  // A warm-up not found may reach the half of the samples: no check before twice as many.
  last.warmupFound = false;
  last.leastEss = 10.0;
  EXPECT_EQ(nextTargetCheck(last, 1000.0, 100000), 8000);
  EXPECT_EQ(nextTargetCheck(last, 1000.0, 6000), 6000);
}

}  // namespace
}  // namespace mvrcg

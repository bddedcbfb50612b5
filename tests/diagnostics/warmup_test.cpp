#include "diagnostics/warmup.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace mvrcg {
namespace {

// A series of `length` draws of an AR(1) process with coefficient phi around 0 after its
// `change` first draws, which start at `start` and approach 0 in the way `shape` says.
enum class Shape { Step, Decay, Hump };

std::vector<double> seriesWithWarmup(std::size_t length, std::size_t change, double start,
                                     Shape shape, double phi, std::uint64_t seed) {
  std::mt19937_64 engine(seed);
  std::normal_distribution<double> normal;
  std::vector<double> series;
  double noise = 0.0;
  for (std::size_t i = 0; i < length; ++i) {
    noise = phi * noise + normal(engine);
    double level = 0.0;
    if (i < change) {
      const double x = double(i) / double(change);
      level = shape == Shape::Step    ? start
              : shape == Shape::Decay ? start * (1.0 - x)
                                      : start * 4.0 * x * (1.0 - x) + start * (1.0 - x);
    }
    series.push_back(level + noise);
  }
  return series;
}

// The change point of series built with a known one is found within a tenth of it: a level
// that jumps, a level that falls linearly, a climb past the later level that falls back (the
// climb of a chain from the empty graph), with independent and with correlated noise.
TEST(MserWarmup, FindsAKnownChangePoint) {
  const struct {
    const char* label;
    std::size_t length, change;
    double start;
    Shape shape;
    double phi;
  } cases[] = {
      {"step, independent noise", 20000, 2000, 5.0, Shape::Step, 0.0},
      {"step, correlated noise", 20000, 2000, 20.0, Shape::Step, 0.9},
      {"linear fall", 20000, 3000, 10.0, Shape::Decay, 0.0},
      {"linear fall, correlated noise", 50000, 5000, 30.0, Shape::Decay, 0.8},
      {"hump", 20000, 4000, 8.0, Shape::Hump, 0.5},
  };
  for (const auto& c : cases) {
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
      const WarmupEnd end =
          mserWarmup(seriesWithWarmup(c.length, c.change, c.start, c.shape, c.phi, seed));
      EXPECT_TRUE(end.resolved) << c.label;
      EXPECT_NEAR(double(end.draws), double(c.change), 0.1 * double(c.change))
          << c.label << ", seed " << seed;
    }
  }
}

TEST(MserWarmup, DropsNothingFromAStationarySeries) {
  for (std::uint64_t seed = 1; seed <= 5; ++seed) {
    const WarmupEnd end = mserWarmup(seriesWithWarmup(10000, 0, 0.0, Shape::Step, 0.5, seed));
    EXPECT_TRUE(end.resolved);
    EXPECT_LT(end.draws, 500u) << "seed " << seed;
  }
  const WarmupEnd constant = mserWarmup(std::vector<double>(100, 3.0));
  EXPECT_EQ(constant.draws, 0u);
  EXPECT_TRUE(constant.resolved);
}

// A series still on its way at its end: the minimum lies at the half-way bound.
TEST(MserWarmup, SaysWhenTheSeriesHasNotSettled) {
  std::vector<double> falling;
  for (int i = 0; i < 1000; ++i) falling.push_back(1000.0 - i);
  const WarmupEnd end = mserWarmup(falling);
  EXPECT_FALSE(end.resolved);
  EXPECT_EQ(end.draws, 500u);
  EXPECT_FALSE(mserWarmup({1, 2, 3, 4, 5, 6, 7, 8, 9}).resolved);  // one batch decides nothing
}

// A stationary series with strong autocorrelation offers MSER-5 cuts at excursions; none is
// significant, so nothing is dropped.
TEST(MserWarmup, TakesNoExcursionOfACorrelatedSeriesForAWarmUp) {
  std::size_t dropped = 0;
  for (std::uint64_t seed = 1; seed <= 40; ++seed)
    dropped =
        std::max(dropped, mserWarmup(seriesWithWarmup(3000, 0, 0.0, Shape::Step, 0.9, seed)).draws);
  EXPECT_LE(dropped, 150u);  // 5 % of the series, over 40 of them
}

// An indicator that is 1 in `hits` evenly spread draws, and in `early` more near the start.
std::vector<double> rareIndicator(std::size_t length, std::size_t hits, std::size_t early) {
  std::vector<double> series(length, 0.0);
  for (std::size_t k = 0; k < early; ++k) series[k * 7] = 1.0;
  for (std::size_t k = 0; k < hits; ++k) series[(k + 1) * length / (hits + 1)] = 1.0;
  return series;
}

// Hits at the first draw and at 40 % of the series only, as a share of 1/20000 shows them.
std::vector<double> hitsInTheFirstHalf(std::size_t length) {
  std::vector<double> series(length, 0.0);
  series[0] = series[length * 2 / 5] = 1.0;
  return series;
}

TEST(DecidesWarmup, LeavesOutTwoValuedSeriesWhoseRarerValueIsRare) {
  EXPECT_FALSE(decidesWarmup(rareIndicator(100000, 1, 1)));
  EXPECT_FALSE(decidesWarmup(rareIndicator(3000, 8, 0)));
  EXPECT_TRUE(decidesWarmup(rareIndicator(3000, 300, 0)));
  EXPECT_TRUE(decidesWarmup(std::vector<double>(50, 2.0)));
  EXPECT_TRUE(decidesWarmup(seriesWithWarmup(1000, 0, 0.0, Shape::Step, 0.5, 1)));
  // Two values, each half of the time, but in long runs: worth too few independent draws.
  std::vector<double> blocks(1000, 0.0);
  std::fill(blocks.begin(), blocks.begin() + 500, 1.0);
  EXPECT_FALSE(decidesWarmup(blocks));
}

TEST(RunWarmup, DropsTheLatestChainEndAndLeavesOutRareIndicators) {
  // Per chain: a climb that ends at its own point, an AR series, and a rare indicator whose
  // two hits alone would make MSER-5 cut after the second.
  const std::size_t changes[] = {1000, 3000, 0};
  std::vector<std::vector<std::vector<double>>> chains;
  for (std::uint64_t c = 0; c < 3; ++c)
    chains.push_back({seriesWithWarmup(20000, changes[c], 10.0, Shape::Decay, 0.5, 10 + c),
                      seriesWithWarmup(20000, 0, 0.0, Shape::Step, 0.9, 20 + c),
                      hitsInTheFirstHalf(20000)});
  std::vector<std::vector<const std::vector<double>*>> series;
  for (const auto& chain : chains) series.push_back({&chain[0], &chain[1], &chain[2]});
  ASSERT_GE(mserWarmup(chains[0][2]).draws, 8000u);
  const RunWarmup run = runWarmup(series);
  EXPECT_TRUE(run.resolved);
  ASSERT_EQ(run.chainEnds.size(), 3u);
  for (std::size_t c = 0; c < 3; ++c)
    EXPECT_NEAR(double(run.chainEnds[c]), double(changes[c]), 0.1 * double(changes[c]) + 50.0)
        << "chain " << c;
  EXPECT_EQ(run.draws, run.chainEnds[1]);
  ASSERT_EQ(run.leftOut.size(), 3u);
  EXPECT_TRUE(run.leftOut[0].empty());
  EXPECT_TRUE(run.leftOut[1].empty());
  EXPECT_EQ(run.leftOut[2], (std::vector<std::size_t>{0, 1, 2}));
  // A chain still falling at its end leaves the run unresolved.
  std::vector<double> falling;
  for (int i = 0; i < 20000; ++i) falling.push_back(-i);
  series[1][1] = &falling;
  const RunWarmup unsettled = runWarmup(series);
  EXPECT_FALSE(unsettled.resolved);
  EXPECT_EQ(unsettled.draws, 10000u);
}

}  // namespace
}  // namespace mvrcg

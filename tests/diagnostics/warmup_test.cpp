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

TEST(LatestWarmupEnd, TakesTheLatestOfSeveralSeries) {
  const std::vector<std::vector<double>> series = {
      seriesWithWarmup(20000, 1000, 10.0, Shape::Step, 0.0, 1),
      seriesWithWarmup(20000, 4000, 10.0, Shape::Step, 0.0, 2),
      seriesWithWarmup(20000, 0, 0.0, Shape::Step, 0.0, 3)};
  const WarmupEnd latest = latestWarmupEnd({&series[0], &series[1], &series[2]});
  EXPECT_TRUE(latest.resolved);
  EXPECT_EQ(latest.draws, mserWarmup(series[1]).draws);
  EXPECT_NEAR(double(latest.draws), 4000.0, 400.0);
  std::vector<double> falling;
  for (int i = 0; i < 1000; ++i) falling.push_back(-i);
  EXPECT_FALSE(latestWarmupEnd({&series[0], &falling}).resolved);
}

}  // namespace
}  // namespace mvrcg

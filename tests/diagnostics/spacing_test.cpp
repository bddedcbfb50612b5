#include "diagnostics/spacing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "diagnostics/diagnostics.hpp"

namespace mvrcg {
namespace {

// `draws` draws, `spacing` transitions apart, of a chain whose every transition is an AR(1)
// step with coefficient phi: the draws are AR(1) with coefficient phi^spacing.
std::vector<double> sampledChain(double phi, double spacing, std::size_t draws,
                                 std::uint64_t seed) {
  std::mt19937_64 engine(seed);
  std::normal_distribution<double> normal;
  const double a = std::pow(phi, spacing);
  double x = normal(engine);
  std::vector<double> series;
  for (std::size_t i = 0; i < draws; ++i) {
    series.push_back(x);
    x = a * x + std::sqrt(1.0 - a * a) * normal(engine);
  }
  return series;
}

double suggestionOf(const std::vector<double>& draws, double spacing) {
  const double iat = integratedAutocorrelationTime(ChainDraws{draws});
  return suggestedSpacing(iat, spacing, static_cast<double>(draws.size()));
}

// A chain with transitions correlated by 0.995 reaches e^-4 after 4 / -ln 0.995 = 798
// transitions. Sampled every 10 transitions, the suggestion lands near it; a run at the
// suggestion (of 4000 draws) is told that it suffices, or is sent on by at most half as much again.
TEST(SuggestedSpacing, HoldsWhenFollowed) {
  constexpr double PHI = 0.995;
  const double target = -SPACED_LOG_CORRELATION / -std::log(PHI);
  int sufficed = 0;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    const double first = suggestionOf(sampledChain(PHI, 10.0, 100000, seed), 10.0);
    EXPECT_NEAR(first, target, 0.25 * target) << "seed " << seed;
    const std::vector<double> followed = sampledChain(PHI, first, 4000, 100 + seed);
    const double second = suggestionOf(followed, first);
    EXPECT_LE(second, 1.5 * first) << "seed " << seed;
    sufficed += second == first;
  }
  EXPECT_GE(sufficed, 18);
}

TEST(SuggestedSpacing, IsAboutTwiceTheAutocorrelationTimeOfCorrelatedDraws) {
  const struct {
    const char* label;
    double iat, spacing, draws, suggested;
  } cases[] = {
      // 4 / ln(13.5 / 11.5) = 24.95 draws apart.
      {"correlated draws", 12.5, 100.0, 0.0, 2495.0},
      // 4 / ln 5 = 2.49 draws of 30 transitions: 74.6.
      {"draws of 1.5", 1.5, 30.0, 0.0, 75.0},
      {"near-independent draws keep their spacing", 1.1, 30.0, 0.0, 30.0},
      // 1.5 lies within 2 x 1.5 x sqrt(10 / 400) = 0.47 of 1.2.
      {"near-independent within the error of few draws", 1.5, 30.0, 400.0, 30.0},
      {"never below one transition", 0.9, 0.5, 0.0, 1.0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(suggestedSpacing(c.iat, c.spacing, c.draws), c.suggested) << c.label;
}

}  // namespace
}  // namespace mvrcg

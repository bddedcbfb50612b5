#include "diagnostics/diagnostics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <random>

#include "diagnostics/autocovariance.hpp"
#include "diagnostics/chain_disagreement.hpp"

namespace mvrcg {
namespace {

// `chains` series of `n` draws of a stationary AR(1) process x_t = phi x_(t-1) + e_t with
// standard normal innovations, each chain shifted by its offset and scaled by its scale.
// phi = 0 gives independent normal draws.
struct Process {
  double phi = 0.0;
  std::vector<double> offsets = {0.0, 0.0, 0.0, 0.0};
  std::vector<double> scales = {1.0, 1.0, 1.0, 1.0};
};

ChainDraws drawsOf(const Process& process, std::size_t n, std::uint64_t seed) {
  std::mt19937_64 engine(seed);
  std::normal_distribution<double> normal;
  ChainDraws chains;
  for (std::size_t m = 0; m < process.offsets.size(); ++m) {
    std::vector<double> chain;
    double x = normal(engine) / std::sqrt(1.0 - process.phi * process.phi);
    for (std::size_t i = 0; i < n; ++i) {
      chain.push_back(process.offsets[m] + process.scales[m] * x);
      x = process.phi * x + normal(engine);
    }
    chains.push_back(chain);
  }
  return chains;
}

ChainDraws bernoulliDraws(std::size_t chains, std::size_t n, double p, std::uint64_t seed) {
  std::mt19937_64 engine(seed);
  std::bernoulli_distribution coin(p);
  ChainDraws draws(chains);
  for (auto& chain : draws)
    for (std::size_t i = 0; i < n; ++i) chain.push_back(coin(engine) ? 1.0 : 0.0);
  return draws;
}

double standardNormalCdf(double x) { return 0.5 * std::erfc(-x / std::numbers::sqrt2); }

TEST(NormalQuantile, InvertsTheDistributionFunction) {
  for (double p :
       {1e-300, 1e-12, 1e-6, 0.001, 0.02, 0.02425, 0.1, 0.3, 0.5, 0.7, 0.97575, 0.99, 0.999999}) {
    const double x = normalQuantile(p);
    // In the upper tail the complement carries the precision.
    const double expected = p < 0.5 ? p : 1.0 - p;
    const double actual = p < 0.5 ? standardNormalCdf(x) : standardNormalCdf(-x);
    EXPECT_NEAR(actual / expected, 1.0, 1e-12) << "p = " << p;
  }
  EXPECT_NEAR(normalQuantile(0.975), 1.959963984540054, 1e-13);
  EXPECT_DOUBLE_EQ(normalQuantile(0.5), 0.0);
}

// Every lag, and the first lags alone, where the series is cut into blocks of a power of two at
// least as long as the lags: block ends inside and at the end of the series, lags up to a block.
TEST(Autocovariance, MatchesTheDirectSum) {
  const struct {
    std::size_t n;
    std::size_t lags;
  } cases[] = {{1, 1},   {2, 2},    {7, 7},    {64, 64},   {100, 100},  {100, 1}, {100, 3},
               {100, 8}, {100, 33}, {128, 64}, {1000, 64}, {1000, 999}, {5, 10}};
  for (const auto& c : cases) {
    std::vector<double> series;
    for (std::size_t i = 0; i < c.n; ++i)
      series.push_back(std::sin(1.7 * double(i)) + 0.01 * double(i * i % 13));
    double mean = 0.0;
    for (double v : series) mean += v / double(c.n);
    const std::vector<double> gamma = autocovariance(series, c.lags);
    ASSERT_EQ(gamma.size(), std::min(c.n, c.lags)) << c.n << " " << c.lags;
    for (std::size_t t = 0; t < gamma.size(); ++t) {
      double direct = 0.0;
      for (std::size_t i = 0; i + t < c.n; ++i)
        direct += (series[i] - mean) * (series[i + t] - mean);
      EXPECT_NEAR(gamma[t], direct / double(c.n), 1e-12) << "n " << c.n << " lag " << t;
    }
  }
  EXPECT_EQ(autocovariance({1.0, 2.0, 4.0}), autocovariance({1.0, 2.0, 4.0}, 3));
}

TEST(SplitChains, DropsTheMiddleDrawOfAnOddLength) {
  const ChainDraws halves = splitChains({{1, 2, 3, 4, 5}, {6, 7, 8, 9}});
  EXPECT_EQ(halves, (ChainDraws{{1, 2}, {4, 5}, {6, 7}, {8, 9}}));
}

TEST(RankNormalized, GivesTiesTheirAverageRank) {
  const ChainDraws z = rankNormalized({{1, 2}, {2, 3}});
  // Ranks 1, 2.5, 2.5, 4 of 4 draws: fractions (r - 3/8) / 4.25.
  EXPECT_NEAR(z[0][0], normalQuantile(0.625 / 4.25), 1e-15);
  EXPECT_EQ(z[0][1], 0.0);
  EXPECT_EQ(z[1][0], 0.0);
  EXPECT_NEAR(z[1][1], -z[0][0], 1e-15);
}

// Whole numbers over a short range are looked up by offset, other values by search: shifted by
// a half (or spread past the offset table), the same draws keep the same ranks exactly.
TEST(RankNormalized, RanksWholeNumbersAsTheSameDrawsShifted) {
  std::mt19937_64 random(11);
  std::uniform_int_distribution<int> count(0, 21);
  ChainDraws whole(3);
  for (auto& chain : whole)
    for (int k = 0; k < 500; ++k) chain.push_back(count(random));
  const struct {
    const char* label;
    double scale;
    double shift;
  } cases[] = {{"shifted by a half", 1.0, 0.5},
               {"spread past the table", 1000.0, 0.0},
               {"negative", 1.0, -30.0}};
  const ChainDraws expected = rankNormalized(whole);
  for (const auto& c : cases) {
    ChainDraws moved = whole;
    for (auto& chain : moved)
      for (double& v : chain) v = v * c.scale + c.shift;
    EXPECT_EQ(rankNormalized(moved), expected) << c.label;
  }
}

// Independent draws: every chain samples the same distribution, each draw counts fully.
TEST(Diagnose, FindsIndependentDrawsMixedAndFullyEffective) {
  const struct {
    const char* label;
    ChainDraws draws;
    double sd;  // of one draw
  } cases[] = {
      {"four chains of normal draws", drawsOf({}, 4000, 1), 1.0},
      {"one chain of normal draws", drawsOf({0.0, {0.0}, {1.0}}, 16000, 2), 1.0},
      {"four chains of coin flips, all ties", bernoulliDraws(4, 4000, 0.3, 3),
       std::sqrt(0.3 * 0.7)},
  };
  for (const auto& c : cases) {
    const Diagnostics d = diagnose(c.draws);
    const double total = double(c.draws.size() * c.draws.front().size());
    ASSERT_TRUE(d.rhat && d.essBulk && d.mcse) << c.label;
    EXPECT_NEAR(*d.rhat, 1.0, 0.01) << c.label;
    EXPECT_NEAR(*d.essBulk / total, 1.0, 0.15) << c.label;
    EXPECT_NEAR(*d.mcse / (c.sd / std::sqrt(total)), 1.0, 0.1) << c.label;
  }
}

// An AR(1) chain with coefficient phi has the integrated autocorrelation time
// (1 + phi) / (1 - phi), so S draws are worth S (1 - phi) / (1 + phi) independent ones: fewer
// for a positive phi, more for an alternating chain with a negative one.
TEST(Diagnose, FindsTheEffectiveSampleSizeOfAnAutoregressiveChain) {
  for (double phi : {-0.5, 0.5, 0.8, 0.95}) {
    const std::size_t n = 25000;
    const Diagnostics d = diagnose(drawsOf({phi}, n, 7));
    const double total = 4.0 * n;
    const double expectedEss = total * (1.0 - phi) / (1.0 + phi);
    const double sd = 1.0 / std::sqrt(1.0 - phi * phi);
    ASSERT_TRUE(d.essBulk && d.mcse && d.rhat) << phi;
    EXPECT_NEAR(*d.essBulk / expectedEss, 1.0, 0.15) << phi;
    EXPECT_NEAR(*d.mcse / (sd / std::sqrt(expectedEss)), 1.0, 0.15) << phi;
    EXPECT_LT(*d.rhat, 1.01) << phi;
  }
}

// The autocorrelation time itself, (1 + phi) / (1 - phi) draws for AR(1); every K-th draw of it
// is AR(1) with coefficient phi^K, so thinning has a known answer too.
TEST(IntegratedAutocorrelationTime, IsThatOfAnAutoregressiveChainThinnedOrNot) {
  const auto every = [](const ChainDraws& chains, std::size_t k) {
    ChainDraws thinned;
    for (const auto& chain : chains) {
      std::vector<double>& kept = thinned.emplace_back();
      for (std::size_t i = 0; i < chain.size(); i += k) kept.push_back(chain[i]);
    }
    return thinned;
  };
  const struct {
    double phi;
    std::size_t thin;
  } cases[] = {{0.0, 1}, {-0.5, 1}, {0.5, 1}, {0.9, 1}, {0.9, 4}};
  for (const auto& c : cases) {
    const ChainDraws draws = every(drawsOf({c.phi}, 25000 * c.thin, 8), c.thin);
    const double phiK = std::pow(c.phi, double(c.thin));
    const double expected = (1.0 + phiK) / (1.0 - phiK);
    EXPECT_NEAR(integratedAutocorrelationTime(draws) / expected, 1.0, 0.1)
        << "phi " << c.phi << " thin " << c.thin;
  }
  // diagnose reports that of the split chains, which its mcse uses.
  const Diagnostics d = diagnose(drawsOf({0.8}, 10000, 9));
  ASSERT_TRUE(d.iat && d.mcse);
  EXPECT_NEAR(*d.iat / 9.0, 1.0, 0.15);
}

TEST(Diagnose, FindsChainsThatHaveNotMixed) {
  Process shifted;
  shifted.offsets = {0.0, 0.0, 0.0, 2.0};
  Process spread;
  spread.scales = {1.0, 1.0, 1.0, 3.0};
  // One chain that moves to another level halfway: only its split halves show it.
  ChainDraws drift = drawsOf({0.0, {0.0}, {1.0}}, 2000, 5);
  for (std::size_t i = 1000; i < 2000; ++i) drift[0][i] += 1.0;
  const struct {
    const char* label;
    ChainDraws draws;
  } cases[] = {{"one chain elsewhere", drawsOf(shifted, 1000, 4)},
               {"one chain wider", drawsOf(spread, 1000, 6)},
               {"one drifting chain", drift}};
  for (const auto& c : cases) {
    const Diagnostics d = diagnose(c.draws);
    ASSERT_TRUE(d.rhat) << c.label;
    EXPECT_GT(*d.rhat, 1.1) << c.label;
  }
  // The wider chain has the same centre: the bulk value alone misses it, the folded draws not.
  EXPECT_LT(basicRhat(rankNormalized(splitChains(drawsOf(spread, 1000, 6)))), 1.02);
}

TEST(Diagnose, LeavesUndefinedValuesOutInsteadOfDividingByZero) {
  const Diagnostics constant = diagnose({{2, 2, 2, 2, 2}, {2, 2, 2, 2, 2}});
  EXPECT_EQ(constant.mean, 2.0);
  EXPECT_FALSE(constant.mcse || constant.essBulk || constant.rhat || constant.iat);

  const Diagnostics tooShort = diagnose({{0, 1, 0}});
  EXPECT_NEAR(tooShort.mean, 1.0 / 3.0, 1e-15);
  EXPECT_FALSE(tooShort.mcse || tooShort.essBulk || tooShort.rhat || tooShort.iat);

  // Each chain stuck at its own value: no spread within, so the chains cannot have mixed.
  const Diagnostics stuck = diagnose({{0, 0, 0, 0}, {1, 1, 1, 1}});
  ASSERT_TRUE(stuck.rhat && stuck.essBulk && stuck.mcse);
  EXPECT_TRUE(std::isinf(*stuck.rhat));
  EXPECT_TRUE(std::isfinite(*stuck.essBulk) && *stuck.essBulk > 0.0);
  EXPECT_TRUE(std::isfinite(*stuck.mcse));

  // Two values in equal numbers fold onto one; R-hat is then the bulk value alone.
  const ChainDraws even = {{0, 1, 0, 1, 1, 0}, {1, 0, 1, 0, 0, 1}};
  const Diagnostics twoValues = diagnose(even);
  ASSERT_TRUE(twoValues.rhat);
  EXPECT_DOUBLE_EQ(*twoValues.rhat, basicRhat(rankNormalized(splitChains(even))));
}

// The bulk and folded ranks that diagnose takes from one table of the halves' values depend on
// the order of the draws alone: whole numbers, counted by their offsets, give what the same
// draws moved half a unit give, which are not, for chains of even and odd lengths (the median
// then from all draws, not only the halves) and for ranges too wide to count by offset.
TEST(Diagnose, RanksWholeNumbersAsAnyOtherDraws) {
  const struct {
    const char* label;
    double scale;
    std::size_t n;
  } cases[] = {{"few values, even", 1.0, 2000},
               {"few values, odd", 1.0, 2001},
               {"a wide range, even", 3000.0, 2000},
               {"a wide range, odd", 3000.0, 1999}};
  for (const auto& c : cases) {
    ChainDraws whole = drawsOf({0.7}, c.n, 12);
    for (auto& chain : whole)
      for (double& v : chain) v = std::round(v * c.scale);
    ChainDraws moved = whole;
    for (auto& chain : moved)
      for (double& v : chain) v += 0.5;
    const Diagnostics a = diagnose(whole);
    const Diagnostics b = diagnose(moved);
    ASSERT_TRUE(a.essBulk && a.rhat && b.essBulk && b.rhat) << c.label;
    EXPECT_EQ(*a.essBulk, *b.essBulk) << c.label;
    EXPECT_EQ(*a.rhat, *b.rhat) << c.label;
  }
}

// The threshold bounds the chance of any false alarm among its tests by the family level.
TEST(DisagreementThreshold, IsTheBonferroniBoundOfItsTests) {
  for (const std::size_t tests : {1u, 6u, 24u, 96u}) {
    const double t = disagreementThreshold(tests);
    EXPECT_NEAR(2.0 * (1.0 - standardNormalCdf(t)) * static_cast<double>(tests),
                DISAGREEMENT_FAMILY_LEVEL, 1e-6)
        << tests;
  }
  EXPECT_NEAR(disagreementThreshold(24), 3.53, 0.01);
}

// Four autocorrelated chains, one shifted: the shifted chain is named, with its mean, the
// others' and the sign of its distance, where the shift is many standard errors; a shift of
// about one standard error is not, nor are well-mixed chains but in about one set in a hundred.
TEST(DisagreeingChain, NamesTheChainShiftedFromTheOthers) {
  const double phi = 0.9;
  const std::size_t n = 2000;
  // The standard error of one chain's mean: sd sqrt(iat / n), 0.22 here.
  const double chainError =
      std::sqrt((1.0 + phi) / (1.0 - phi) / static_cast<double>(n)) / std::sqrt(1.0 - phi * phi);
  const struct {
    std::vector<double> offsets;
    std::optional<std::size_t> named;
  } cases[] = {
      {{0.0, 0.0, 10 * chainError, 0.0}, 2},
      {{-10 * chainError, 0.0, 0.0, 0.0}, 0},
      {{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 12 * chainError}, 7},
      {{0.0, 0.0, chainError, 0.0}, std::nullopt},
  };
  for (const auto& c : cases) {
    const ChainDraws draws = drawsOf({phi, c.offsets, std::vector(c.offsets.size(), 1.0)}, n, 3);
    const auto found = disagreeingChain(draws, 6 * c.offsets.size());
    ASSERT_EQ(found.has_value(), c.named.has_value()) << c.offsets.size();
    if (!found) continue;
    EXPECT_EQ(found->chain, *c.named);
    const double shift = c.offsets[*c.named];
    EXPECT_NEAR(found->mean, shift, 4 * chainError);
    EXPECT_NEAR(found->othersMean, 0.0, 3 * chainError);
    EXPECT_GT(found->z * shift, 0.0);
    EXPECT_GT(std::abs(found->z), disagreementThreshold(6 * c.offsets.size()));
  }
  int alarms = 0;
  for (std::uint64_t seed = 1; seed <= 200; ++seed)
    alarms += disagreeingChain(drawsOf({phi}, n, seed), 4) ? 1 : 0;
  EXPECT_LE(alarms, 6) << "false alarms in 200 well-mixed sets of four chains at level 0.01";
}

TEST(DisagreeingChain, TellsConstantChainsApartAndLeavesTooLittleAlone) {
  const std::vector<double> zeros(40, 0.0), ones(40, 1.0), tenths(40, 0.1);
  const auto stuck = disagreeingChain({zeros, zeros, ones, zeros}, 4);
  ASSERT_TRUE(stuck);
  EXPECT_EQ(stuck->chain, 2u);
  EXPECT_TRUE(std::isinf(stuck->z) && stuck->z > 0);
  EXPECT_FALSE(disagreeingChain({tenths, tenths, tenths, tenths}, 4));
  EXPECT_FALSE(disagreeingChain({ones}, 1));
  const std::vector<double> shortZeros(MIN_DISAGREEMENT_DRAWS - 1, 0.0);
  const std::vector<double> shortOnes(MIN_DISAGREEMENT_DRAWS - 1, 1.0);
  EXPECT_FALSE(disagreeingChain({shortZeros, shortZeros, shortOnes}, 3));
}

}  // namespace
}  // namespace mvrcg

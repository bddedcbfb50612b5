/*
 * Checks, on hand-built draws with no randomness, how block means from several chains become a
 * ratio with an error, and how such ratios combine into a count or a share. Blocks go through
 * mergeBlocks, which bounds their number, or estimateRatio, whose result ratioSettled weighs
 * against a wanted relative error. combineLevels is fed hand-written level ratios instead, so its
 * arithmetic is checked apart from the estimation.
 */
#include "counting/ratio_estimate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "counting/count_estimate.hpp"

namespace mvrcg {
namespace {

// Draws of `chains` chains, each the blocks `pattern` repeated to `length` blocks.
LevelDraws repeated(std::size_t chains, const std::vector<double>& pattern, std::size_t length,
                    std::int64_t blockSize = 1) {
  LevelDraws draws;
  draws.blockSize = blockSize;
  for (std::size_t c = 0; c < chains; ++c) {
    draws.blocks.emplace_back();
    for (std::size_t b = 0; b < length; ++b)
      draws.blocks.back().push_back(pattern[b % pattern.size()]);
  }
  return draws;
}

TEST(RatioEstimate, IsTheMeanOfTheBlocksPastEachChainsWarmUp) {
  // The pattern's period of 4 divides both the 100 blocks left out and the 300 kept, so the kept
  // mean is exactly (0 + 0.5 + 1 + 0.5) / 4 = 0.5.
  LevelDraws draws = repeated(2, {0.0, 0.5, 1.0, 0.5}, 400, 4);
  const RatioEstimate estimate = estimateRatio(draws);
  EXPECT_EQ(estimate.ratio, 0.5);
  EXPECT_EQ(estimate.draws, 2 * 300 * 4);  // a quarter of each chain's 400 blocks left out
  EXPECT_FALSE(estimate.alike);
  EXPECT_GT(estimate.standardError, 0.0);
  EXPECT_LE(estimate.effectiveSampleSize, static_cast<double>(estimate.draws));

  // The warm-up's blocks change nothing.
  for (auto& chain : draws.blocks)
    for (std::size_t b = 0; b < 100; ++b) chain[b] = 1.0;
  const RatioEstimate warmedUp = estimateRatio(draws);
  EXPECT_EQ(warmedUp.ratio, estimate.ratio);
  EXPECT_EQ(warmedUp.standardError, estimate.standardError);
}

TEST(RatioEstimate, TakesChainsThatDisagreeAsLessCertain) {
  // The same blocks in all, spread evenly within each chain or split between the chains.
  const RatioEstimate mixed = estimateRatio(repeated(2, {0.25, 0.75}, 1000));
  // Each chain is constant here, so all the spread lies between the chains; an error taken from
  // within them alone would be zero.
  LevelDraws split = repeated(2, {0.25}, 1000);
  split.blocks[1].assign(1000, 0.75);
  const RatioEstimate apart = estimateRatio(split);
  EXPECT_EQ(mixed.ratio, apart.ratio);
  EXPECT_GT(apart.standardError, 10 * mixed.standardError);
}

TEST(RatioEstimate, GivesDrawsAllAlikeOneDrawsWorthOfError) {
  for (const double value : {0.0, 1.0, 0.5}) {
    const RatioEstimate estimate = estimateRatio(repeated(3, {value}, 40, 2));
    EXPECT_TRUE(estimate.alike) << value;
    EXPECT_EQ(estimate.ratio, value);
    EXPECT_EQ(estimate.draws, 3 * 30 * 2);
    // 3 chains x 30 kept blocks x 2 draws = 180. The error is 1/180 rather than zero, so draws
    // without spread do not pass for an exact ratio.
    EXPECT_EQ(estimate.standardError, 1.0 / 180.0);
    EXPECT_EQ(estimate.effectiveSampleSize, 180.0);
  }
}

TEST(RatioEstimate, SettlesAtItsErrorAfterEnoughAlikeDrawsOrAtTheLastRound) {
  RatioEstimate varied;
  // The relative error is 0.01 / 0.5 = 0.02: a limit of 0.02 is just met, one of 0.019 is not.
  varied.ratio = 0.5;
  varied.standardError = 0.01;
  RatioEstimate alike = varied;
  // The same 0.02 lies far below the limit of 0.5 used for these cases, yet alike draws must also
  // reach ALIKE_DRAWS per chain unless the round is the last.
  alike.alike = true;
  const struct {
    const char* label;
    RatioEstimate estimate;
    double relativeError;
    std::int64_t drawsPerChain;
    bool last;
    bool settled;
  } cases[] = {
      {"error reached", varied, 0.02, 1024, false, true},
      {"error not reached", varied, 0.019, 1 << 20, false, false},
      {"error not reached, last round", varied, 0.019, 1024, true, true},
      {"alike, few draws", alike, 0.5, ALIKE_DRAWS - 1, false, false},
      {"alike, enough draws", alike, 0.5, ALIKE_DRAWS, false, true},
      {"alike, last round", alike, 0.5, 1024, true, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ratioSettled(c.estimate, c.relativeError, c.drawsPerChain, c.last), c.settled)
        << c.label;
}

TEST(RatioEstimate, MergesNeighbouringBlocksOnlyPastTheMost) {
  LevelDraws few = repeated(2, {0.0, 1.0}, MAX_BLOCKS);
  mergeBlocks(few);
  EXPECT_EQ(few.blockSize, 1);
  EXPECT_EQ(few.blocks[0].size(), MAX_BLOCKS);

  // Pairs are averaged, not thinned: (0 + 1) / 2 = 0.5, then (1 + 1) / 2 = 1, while the block size
  // doubles from 3 to 6.
  LevelDraws many = repeated(2, {0.0, 1.0, 1.0, 1.0}, MAX_BLOCKS + 4, 3);
  mergeBlocks(many);
  EXPECT_EQ(many.blockSize, 6);
  for (const auto& chain : many.blocks) {
    ASSERT_EQ(chain.size(), MAX_BLOCKS / 2 + 2);
    EXPECT_EQ(chain[0], 0.5);
    EXPECT_EQ(chain[1], 1.0);
  }
}

TEST(CombineLevels, DividesTheBaseByTheRatiosForACountAndMultipliesThemForAShare) {
  CountSettings settings;
  settings.n = 6;
  EdgeBounds top, middle, base;
  middle.maxEdges = 3;
  base.maxEdges = 2;
  // Each level's second bounds are the next one's first, and the last level ends at the base. The
  // ratios multiply to 0.5 x 0.25 = 0.125, so the count is 8 times the base.
  const std::vector<LevelRatio> levels = {{top, middle, 0.5, 0.01, 100.0, 1000, 4000},
                                          {middle, base, 0.25, 0.005, 200.0, 2000, 8000}};
  // Relative errors, 0.01 / 0.5 and 0.005 / 0.25, add in squares on the log scale: about 0.028.
  const double logError = std::sqrt(0.02 * 0.02 + 0.02 * 0.02);

  const CountEstimate count = combineLevels(settings, levels);
  EXPECT_EQ(count.baseSize, smallGraphCount(6, base));
  EXPECT_NEAR(count.estimate, static_cast<double>(count.baseSize) * 8.0, 1e-9 * count.estimate);
  EXPECT_NEAR(count.logStandardError, logError, 1e-15);
  EXPECT_NEAR(count.standardError, count.estimate * logError, 1e-9 * count.estimate);
  // The interval is symmetric in the logarithm, about 0.946 to 1.057 times the estimate, so its
  // low end stays positive.
  EXPECT_NEAR(count.low, count.estimate * std::exp(-1.96 * logError), 1e-9 * count.estimate);
  EXPECT_NEAR(count.high, count.estimate * std::exp(1.96 * logError), 1e-9 * count.estimate);
  EXPECT_EQ(count.transitions, 12000);
  EXPECT_EQ(count.levels.size(), 2u);

  settings.share = Share::NoBidirected;
  const CountEstimate share = combineLevels(settings, levels);
  EXPECT_NEAR(share.estimate, 0.125, 1e-15);
  EXPECT_EQ(share.baseSize, 0u);

  // No level: the bounded set itself is the base.
  settings.share = Share::None;
  // An empty list has no last level to supply the base, so the bounds must come from the settings.
  settings.bounds = base;
  EXPECT_DOUBLE_EQ(combineLevels(settings, {}).estimate,
                   static_cast<double>(smallGraphCount(6, base)));
}

}  // namespace
}  // namespace mvrcg

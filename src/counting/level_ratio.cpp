#include "counting/level_ratio.hpp"

#include <algorithm>
#include <cmath>
#include <thread>
#include <variant>
#include <vector>

#include "chain/chain.hpp"
#include "chain/chain_seed.hpp"
#include "chain/random_source.hpp"
#include "diagnostics/diagnostics.hpp"

namespace mvrcg {

namespace {

constexpr std::int64_t FIRST_ROUND = 1024;  // draws per chain
// One draw in four, the earliest, is warm-up. A tenth left short chains (those of many threads or
// of a loose --rel-error) with a trace of their climb from the empty graph, which lies in every
// inner set: their ratios came out high and their counts low, by about a quarter of a standard
// error at --rel-error 0.05 on six nodes.
constexpr std::size_t WARMUP_SHARE = 4;
// Draws per chain after which a ratio whose every draw was alike is taken as it is.
constexpr std::int64_t DEGENERATE_DRAWS = std::int64_t{1} << 16;
// The draws are kept as means of blocks of equal length, which doubles whenever a chain holds
// more blocks than this: the variance of the overall mean is the same from the blocks, and the
// effective sample size of a few thousand blocks costs little next to the chains' steps.
constexpr std::size_t MAX_BLOCKS = 8192;

// One chain of the level with its own random source and its draws so far.
struct LevelChain {
  LevelChain(std::int32_t n, const EdgeBounds& outer, const RatioSettings& settings,
             std::uint32_t k)
      : chain(GraphMatrix(n), outer, settings.kernel),
        random(levelSource(settings.generator, settings.seed, k)) {}
  Chain chain;
  LevelSource random;
  std::vector<double> blocks;  // the mean indicator of each block of draws
  double blockSum = 0.0;
  std::int64_t inBlock = 0;
};

}  // namespace

LevelSource levelSource(Generator generator, std::uint32_t seed, std::uint32_t chainId) {
  if (generator == Generator::Rand)
    return LevelSource(std::in_place_type<CRandSource>, chainSeed(seed, chainId));
  return LevelSource(std::in_place_type<PhiloxSource>, seed, chainId);
}

LevelRatio estimateLevelRatio(std::int32_t n, const EdgeBounds& outer, const EdgeBounds& inner,
                              const RatioSettings& settings) {
  const std::int32_t thinning = std::max<std::int32_t>(1, n);
  std::vector<LevelChain> chains;
  for (unsigned k = 0; k < std::max(settings.chains, 1u); ++k)
    chains.emplace_back(n, outer, settings, k);
  LevelRatio result{outer, inner};
  std::int64_t blockSize = 1;
  std::int64_t transitionsPerChain = 0;
  const auto runRound = [&](std::int64_t draws, bool keep) {
    const auto work = [&](LevelChain& c) {
      for (std::int64_t d = 0; d < draws; ++d) {
        std::visit(
            [&](auto& random) {
              for (std::int32_t t = 0; t < thinning; ++t) c.chain.step(random);
            },
            c.random);
        if (!keep) continue;
        c.blockSum += withinBounds(inner, graphTally(c.chain.view(), n)) ? 1.0 : 0.0;
        if (++c.inBlock < blockSize) continue;
        c.blocks.push_back(c.blockSum / static_cast<double>(blockSize));
        c.blockSum = 0.0;
        c.inBlock = 0;
      }
    };
    {
      std::vector<std::jthread> threads;
      for (std::size_t k = 1; k < chains.size(); ++k)
        threads.emplace_back(work, std::ref(chains[k]));
      work(chains[0]);
    }
    transitionsPerChain += draws * thinning;
  };
  runRound(FIRST_ROUND, false);
  std::int64_t round = FIRST_ROUND;
  for (;;) {
    runRound(round, true);
    // Every round is a whole number of blocks, so no draw waits in a block here.
    if (chains[0].blocks.size() > MAX_BLOCKS) {
      for (LevelChain& c : chains) {
        for (std::size_t b = 0; 2 * b + 1 < c.blocks.size(); ++b)
          c.blocks[b] = (c.blocks[2 * b] + c.blocks[2 * b + 1]) / 2.0;
        c.blocks.resize(c.blocks.size() / 2);
      }
      blockSize *= 2;
    }
    const std::size_t kept = chains[0].blocks.size();
    const std::size_t warmup = kept / WARMUP_SHARE;
    ChainDraws series;
    double sum = 0.0;
    for (const LevelChain& c : chains) {
      series.emplace_back(c.blocks.begin() + static_cast<std::ptrdiff_t>(warmup), c.blocks.end());
      for (const double v : series.back()) sum += v;
    }
    const auto blocks = static_cast<std::int64_t>(series.size() * series[0].size());
    const double p = sum / static_cast<double>(blocks);
    const std::int64_t draws = blocks * blockSize;
    result.ratio = p;
    result.draws = draws;
    result.transitions = transitionsPerChain * static_cast<std::int64_t>(chains.size());
    const std::int64_t drawsPerChain = static_cast<std::int64_t>(kept) * blockSize;
    const bool last = transitionsPerChain >= settings.maxTransitionsPerChain;
    bool varied = false;
    for (const auto& chain : series)
      varied = varied ||
               std::any_of(chain.begin(), chain.end(), [&](double v) { return v != chain[0]; });
    varied = varied || std::any_of(series.begin(), series.end(),
                                   [&](const auto& c) { return c[0] != series[0][0]; });
    if (varied && p > 0.0 && p < 1.0) {
      // The variance of p from the blocks, and the draws it is worth.
      double squares = 0.0;
      for (const auto& chain : series)
        for (const double v : chain) squares += (v - p) * (v - p);
      const double blockVariance = squares / static_cast<double>(blocks);
      const double variance = blockVariance / effectiveSampleSize(series);
      result.standardError = std::sqrt(variance);
      result.effectiveSampleSize = std::min(static_cast<double>(draws), p * (1.0 - p) / variance);
      if (result.standardError <= settings.relativeError * p || last) return result;
    } else if (last || drawsPerChain >= DEGENERATE_DRAWS) {
      // Every draw alike: the standard error of a share seen in no draw or in all of them is
      // taken as one draw's worth.
      result.effectiveSampleSize = static_cast<double>(draws);
      result.standardError = 1.0 / static_cast<double>(draws);
      return result;
    }
    round = drawsPerChain;
  }
}

}  // namespace mvrcg

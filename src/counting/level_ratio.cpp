#include "counting/level_ratio.hpp"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "chain/chain.hpp"
#include "chain/chain_seed.hpp"
#include "chain/random_source.hpp"
#include "summary/diagnostics.hpp"

namespace mvrcg {

namespace {

constexpr std::int64_t FIRST_ROUND = 1024;  // draws per chain
constexpr std::size_t WARMUP_SHARE = 10;    // one draw in ten, the earliest, is warm-up
// Draws per chain after which a ratio whose every draw was alike is taken as it is.
constexpr std::size_t DEGENERATE_DRAWS = std::size_t{1} << 16;

// One chain of the level with its own random source and its draws so far.
struct LevelChain {
  LevelChain(const EdgeBounds& outer, std::uint32_t seed) : chain(GraphMatrix(), outer), random(seed) {}
  Chain chain;
  CRandSource random;
  std::vector<double> draws;
};

}  // namespace

LevelRatio estimateLevelRatio(std::int32_t n, const EdgeBounds& outer, const EdgeBounds& inner,
                              const RatioSettings& settings) {
  const std::int32_t thinning = std::max<std::int32_t>(1, n);
  std::vector<LevelChain> chains;
  for (unsigned k = 0; k < std::max(settings.chains, 1u); ++k)
    chains.emplace_back(outer, chainSeed(settings.seed, k));
  LevelRatio result{outer, inner};
  std::int64_t round = FIRST_ROUND;
  std::int64_t transitionsPerChain = 0;
  const auto runRound = [&](std::int64_t draws, bool keep) {
    const auto work = [&](LevelChain& c) {
      for (std::int64_t d = 0; d < draws; ++d) {
        for (std::int32_t t = 0; t < thinning; ++t) c.chain.step(c.random);
        if (keep) c.draws.push_back(withinBounds(inner, graphTally(c.chain.view(), n)) ? 1.0 : 0.0);
      }
    };
    {
      std::vector<std::jthread> threads;
      for (std::size_t k = 1; k < chains.size(); ++k) threads.emplace_back(work, std::ref(chains[k]));
      work(chains[0]);
    }
    transitionsPerChain += draws * thinning;
  };
  runRound(round, false);
  for (;;) {
    runRound(round, true);
    const std::size_t kept = chains[0].draws.size();
    const std::size_t warmup = kept / WARMUP_SHARE;
    ChainDraws series;
    double inside = 0.0;
    for (const LevelChain& c : chains) {
      series.emplace_back(c.draws.begin() + static_cast<std::ptrdiff_t>(warmup), c.draws.end());
      for (const double v : series.back()) inside += v;
    }
    const auto draws = static_cast<std::int64_t>(series.size() * series[0].size());
    const double p = inside / static_cast<double>(draws);
    result.ratio = p;
    result.draws = draws;
    result.transitions = transitionsPerChain * static_cast<std::int64_t>(chains.size());
    const bool last = transitionsPerChain >= settings.maxTransitionsPerChain;
    if (p > 0.0 && p < 1.0) {
      result.effectiveSampleSize = effectiveSampleSize(series);
      result.standardError = std::sqrt(p * (1.0 - p) / result.effectiveSampleSize);
      if (result.standardError <= settings.relativeError * p || last) return result;
    } else if (last || kept >= DEGENERATE_DRAWS) {
      // Every draw alike: the standard error of a share seen in no draw or in all of them is
      // taken as one draw's worth.
      result.effectiveSampleSize = static_cast<double>(draws);
      result.standardError = 1.0 / static_cast<double>(draws);
      return result;
    }
    round = static_cast<std::int64_t>(kept);
  }
}

}  // namespace mvrcg

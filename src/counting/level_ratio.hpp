#pragma once

#include <cstdint>

#include "chain/target_set.hpp"

namespace mvrcg {

// P(inner | outer): the share of the essential graphs within `outer` that are also within
// `inner` (whose bounds include outer's), estimated from the uniform chain on `outer`.
struct LevelRatio {
  EdgeBounds outer;
  EdgeBounds inner;
  double ratio = 0.0;
  double standardError = 0.0;  // from the effective sample size of the indicator draws
  double effectiveSampleSize = 0.0;
  std::int64_t draws = 0;        // over all chains, after their warm-ups
  std::int64_t transitions = 0;  // over all chains, warm-ups included
};

// How one ratio is estimated.
struct RatioSettings {
  std::uint32_t seed = 0;  // the level's seed: chain k takes chainSeed(seed, k)
  unsigned chains = 1;     // one thread each
  double relativeError = 0.01;  // the standard error aimed at, relative to the ratio
  // The longest run, in transitions per chain, at which the estimate is taken whatever its
  // error: a set that the chain cannot leave its start in would otherwise run for ever.
  std::int64_t maxTransitionsPerChain = std::int64_t{1} << 40;
};

// Runs `settings.chains` chains on `outer` from the empty graph, each drawing the indicator of
// `inner` every n transitions, in rounds that double the draws, until the ratio's standard error
// is at most settings.relativeError of it. Each chain's first tenth of draws (and a first warm-up
// of as many transitions as one round) is left out as warm-up, so the warm-up grows with the
// run. The standard error is that of the mean indicator: the variance of equal blocks of draws
// over the blocks' multi-chain effective sample size (integratedAutocorrelationTime, which takes
// the chains' spread about each other into account); the ESS reported is p (1 - p) over it.
// nodeCount must be n; `outer` must be connected under the chain's moves.
LevelRatio estimateLevelRatio(std::int32_t n, const EdgeBounds& outer, const EdgeBounds& inner,
                              const RatioSettings& settings);

}  // namespace mvrcg

#pragma once

#include <cstdint>

#include "chain/generator.hpp"
#include "chain/kernel/kernel.hpp"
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
  std::uint32_t seed = 0;  // the level's seed: chain k draws as chain k of this run seed would
  Generator generator = DEFAULT_GENERATOR;
  Kernel kernel = DEFAULT_KERNEL;
  unsigned chains = 1;          // one thread each
  double relativeError = 0.01;  // the standard error aimed at, relative to the ratio
  // The longest run, in transitions per chain, at which the estimate is taken whatever its
  // error: a set that the chain cannot leave its start in would otherwise run for ever.
  std::int64_t maxTransitionsPerChain = std::int64_t{1} << 40;
};

// The run of one level: `settings.chains` chains on `outer` from the empty graph, each on its
// thread, drawing the indicator of `inner` every n transitions, in rounds that double the draws,
// until the ratio settles (ratioSettled). A first round of 1024 draws per chain is left out
// whole, and of the rest each chain's first quarter (estimateRatio), so the warm-up grows with
// the run. The chains meet after every round, and the last to arrive decides from the draws of
// all of them, so the ratio depends on the seed and the number of chains alone, never on the
// threads' timing. `outer` must be connected under the chain's moves.
LevelRatio runLevel(std::int32_t n, const EdgeBounds& outer, const EdgeBounds& inner,
                    const RatioSettings& settings);

}  // namespace mvrcg

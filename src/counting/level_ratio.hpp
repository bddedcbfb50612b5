#pragma once

#include <cstdint>
#include <variant>

#include "chain/generator.hpp"
#include "chain/kernel/kernel.hpp"
#include "chain/random_source.hpp"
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

// The source of chain `chainId` of the seed `seed` in the generator's own type, as the sampler's
// chain of that id would draw: Philox keyed by the pair, or rand() from chainSeed(seed, chainId).
using LevelSource = std::variant<PhiloxSource, CRandSource>;
LevelSource levelSource(Generator generator, std::uint32_t seed, std::uint32_t chainId);

// How one ratio is estimated.
struct RatioSettings {
  std::uint32_t seed = 0;  // the level's seed: chain k draws as chain k of this run seed would
  Generator generator = DEFAULT_GENERATOR;
  Kernel kernel = Kernel::Local;
  unsigned chains = 1;          // one thread each
  double relativeError = 0.01;  // the standard error aimed at, relative to the ratio
  // The longest run, in transitions per chain, at which the estimate is taken whatever its
  // error: a set that the chain cannot leave its start in would otherwise run for ever.
  std::int64_t maxTransitionsPerChain = std::int64_t{1} << 40;
};

// Runs `settings.chains` chains on `outer` from the empty graph, each drawing the indicator of
// `inner` every n transitions, in rounds that double the draws, until the ratio's standard error
// is at most settings.relativeError of it. Each chain's first quarter of draws (and a first warm-up
// of as many transitions as one round) is left out as warm-up, so the warm-up grows with the
// run. The standard error is that of the mean indicator: the variance of equal blocks of draws
// over the blocks' multi-chain effective sample size (integratedAutocorrelationTime, which takes
// the chains' spread about each other into account); the ESS reported is p (1 - p) over it.
// `outer` must be connected under the chain's moves.
LevelRatio estimateLevelRatio(std::int32_t n, const EdgeBounds& outer, const EdgeBounds& inner,
                              const RatioSettings& settings);

}  // namespace mvrcg

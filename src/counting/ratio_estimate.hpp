#pragma once

#include <cstdint>
#include <vector>

namespace mvrcg {

// The indicator draws of one level's chains, kept as the means of blocks of equal length: the
// variance of the overall mean is the same from the blocks, and the effective sample size of a
// few thousand blocks costs little next to the chains' steps.
struct LevelDraws {
  std::vector<std::vector<double>> blocks;  // [chain][block]
  std::int64_t blockSize = 1;               // draws per block
};

// The most blocks a chain keeps: past it, neighbouring blocks are merged (mergeBlocks).
inline constexpr std::size_t MAX_BLOCKS = 8192;

// Where every chain holds more than MAX_BLOCKS blocks (the chains hold equally many), merges
// each pair of neighbours into one of twice the length.
void mergeBlocks(LevelDraws& draws);

// A ratio from the draws of its chains, each chain's first quarter of blocks left out as
// warm-up. The standard error is that of the mean indicator: the variance of the blocks over
// their multi-chain effective sample size (integratedAutocorrelationTime, which takes the
// chains' spread about each other into account); the ESS reported is p (1 - p) over it. Draws
// that are all alike (or a ratio of exactly 0 or 1) are `alike`: their standard error is taken as
// one draw's worth and their ESS as their number.
struct RatioEstimate {
  double ratio = 0.0;
  double standardError = 0.0;
  double effectiveSampleSize = 0.0;
  std::int64_t draws = 0;  // over all chains, after their warm-ups
  bool alike = false;
};
RatioEstimate estimateRatio(const LevelDraws& draws);

// Draws per chain after which a ratio whose every draw was alike is taken as it is.
inline constexpr std::int64_t ALIKE_DRAWS = std::int64_t{1} << 16;

// Whether a level may end at this estimate, after `drawsPerChain` draws per chain (warm-up
// included): at its standard error of at most `relativeError` of the ratio, for draws all alike
// after ALIKE_DRAWS, and at the level's `last` round whatever it is.
bool ratioSettled(const RatioEstimate& estimate, double relativeError, std::int64_t drawsPerChain,
                  bool last);

}  // namespace mvrcg

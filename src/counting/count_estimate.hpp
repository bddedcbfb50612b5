#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chain/target_set.hpp"
#include "counting/count_settings.hpp"
#include "counting/level_ratio.hpp"

namespace mvrcg {

// The estimate as a product of ratios of nested sets, P(A_{i+1} | A_i) from A_0 = the bounded
// set: a count is the exact size of the last set over the product, a share the product itself.
struct CountEstimate {
  double estimate = 0.0;
  double standardError = 0.0;     // by the delta method over the independent factors
  double logStandardError = 0.0;  // of the natural logarithm of the estimate
  double low = 0.0;               // the 95 % interval exp(log estimate -+ 1.96 logStandardError)
  double high = 0.0;
  std::uint64_t baseSize = 0;  // the exact size of the last set (for a count)
  std::vector<LevelRatio> levels;
  std::int64_t transitions = 0;
};

// The exact number of essential graphs on n nodes with at most two edges within `bounds`: the
// empty graph, the single undirected edges, the pairs of undirected edges (apart or meeting in
// a node) and the colliders a -> c <- b, each kept where its counts are within the bounds.
std::uint64_t smallGraphCount(std::int32_t n, const EdgeBounds& bounds);

// The estimate from its levels' ratios, in the order of the ladder (countLadder) of `settings`:
// each factor independent, the logarithms' variances added. A count divides the exact size of
// the last set by their product, a share is the product itself.
CountEstimate combineLevels(const CountSettings& settings, std::vector<LevelRatio> levels);

// The estimate: the ladder of `settings` (countLadder), each of its levels run in turn
// (runLevel), and their ratios combined (combineLevels). `finished`, where given, is told of each
// level as it is done: its number from 1, the number of levels and its ratio.
using LevelFinished = std::function<void(std::size_t, std::size_t, const LevelRatio&)>;
CountEstimate estimateCount(const CountSettings& settings, const LevelFinished& finished = {});

// Why the chains of one level (settings.threads of them, on settings.n nodes) cannot fit the
// memory available, or none: decided before any chain is made.
std::optional<Problem> countMemoryProblem(const CountSettings& settings);

}  // namespace mvrcg

/*
 * Estimates a count or a share by walking down a ladder of nested sets. estimateCount runs a level
 * for each pair of neighbouring sets and hands the ratios to combineLevels, which adds their
 * logarithms. For a count, smallGraphCount then gives the exact size of the last set, which turns
 * the product of ratios into a number of graphs.
 */
#include "counting/count_estimate.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include "chain/chain.hpp"
#include "common/memory_budget.hpp"
#include "counting/count_ladder.hpp"

namespace mvrcg {

std::uint64_t smallGraphCount(std::int32_t n, const EdgeBounds& bounds) {
  const std::uint64_t nodes = n < 0 ? 0 : static_cast<std::uint64_t>(n);
  // On 4 nodes there are 6 pairs, 12 ways for two edges to meet and 3 for them to lie apart, so
  // without bounds the sum is 1 + 6 + 3 + 12 + 12 = 34.
  const std::uint64_t pairs = nodes * (nodes - (nodes > 0 ? 1 : 0)) / 2;
  const std::uint64_t meeting = nodes < 3 ? 0 : nodes * (nodes - 1) * (nodes - 2) / 2;
  const std::uint64_t apart = nodes < 4 ? 0 : nodes * (nodes - 1) * (nodes - 2) * (nodes - 3) / 8;
  struct Kind {
    std::uint64_t count;
    GraphTally tally;  // edges, directed, undirected, bidirected, largest degree
  };
  const Kind kinds[] = {
      {1, {0, 0, 0, 0, 0}},       {pairs, {1, 0, 1, 0, 1}},   {apart, {2, 0, 2, 0, 1}},
      {meeting, {2, 0, 2, 0, 2}}, {meeting, {2, 2, 0, 0, 2}},
  };
  std::uint64_t count = 0;
  for (const Kind& kind : kinds)
    if (withinBounds(bounds, kind.tally)) count += kind.count;
  return count;
}

CountEstimate combineLevels(const CountSettings& settings, std::vector<LevelRatio> levels) {
  CountEstimate result;
  double logProduct = 0.0;
  double logVariance = 0.0;
  for (const LevelRatio& level : levels) {
    logProduct += std::log(level.ratio);
    // Relative errors add in squares: two levels of 1 % each give about 1.41 %.
    logVariance += std::pow(level.standardError / level.ratio, 2);
    result.transitions += level.transitions;
  }
  double logEstimate = logProduct;
  if (settings.share == Share::None) {
    // Without a level the product is 1 and the bounded set is itself the base. This must read
    // levels before they are moved into the result.
    result.baseSize =
        smallGraphCount(settings.n, levels.empty() ? settings.bounds : levels.back().inner);
    logEstimate = std::log(static_cast<double>(result.baseSize)) - logProduct;
  }
  result.levels = std::move(levels);
  result.estimate = std::exp(logEstimate);
  result.logStandardError = std::sqrt(logVariance);
  result.standardError = result.estimate * result.logStandardError;
  result.low = std::exp(logEstimate - 1.96 * result.logStandardError);
  result.high = std::exp(logEstimate + 1.96 * result.logStandardError);
  return result;
}

CountEstimate estimateCount(const CountSettings& settings, const LevelFinished& finished) {
  const std::vector<EdgeBounds> ladder = countLadder(settings);
  // The ladder holds at least settings.bounds, so this cannot wrap below zero.
  const std::size_t factors = ladder.size() - 1;
  std::vector<LevelRatio> levels;
  for (std::size_t i = 0; i < factors; ++i) {
    levels.push_back(
        runLevel(settings.n, ladder[i], ladder[i + 1], levelSettings(settings, i, factors)));
    if (finished) finished(i + 1, factors, levels.back());
  }
  return combineLevels(settings, std::move(levels));
}

std::optional<Problem> countMemoryProblem(const CountSettings& settings) {
  const unsigned chains = settings.threads;
  return memoryProblem(chainGraphsSubject(chains, settings.n),
                       ByteCount{chains} * chainBytes(settings.n), memoryAvailable());
}

}  // namespace mvrcg

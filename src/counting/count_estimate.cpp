#include "counting/count_estimate.hpp"

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include "chain/chain.hpp"
#include "chain/chain_seed.hpp"
#include "chain/random_source.hpp"
#include "common/memory_budget.hpp"
#include "common/name_table.hpp"

namespace mvrcg {

namespace {

// The statistic that a ladder bounds.
using BoundMember = std::optional<std::int32_t> EdgeBounds::*;

std::int32_t valueOf(const GraphTally& tally, BoundMember member) {
  if (member == &EdgeBounds::maxEdges) return tally.edges;
  if (member == &EdgeBounds::maxDirected) return tally.directed;
  if (member == &EdgeBounds::maxUndirected) return tally.undirected;
  if (member == &EdgeBounds::maxBidirected) return tally.bidirected;
  return tally.maxDegree;
}

// The median of the statistic over a short run of one chain on `bounds`, to place the top of a
// ladder where the bounded set's graphs are.
std::int32_t pilotMedian(std::int32_t n, const EdgeBounds& bounds, BoundMember member,
                         Generator generator, Kernel kernel, std::uint32_t seed) {
  constexpr std::int32_t DRAWS = 4096;
  Chain chain(GraphMatrix(n), bounds, kernel);
  const std::int32_t thinning = std::max<std::int32_t>(1, n);
  std::vector<std::int32_t> values;
  LevelSource source = levelSource(generator, seed, 0);
  std::visit(
      [&](auto& random) {
        for (std::int64_t t = 0; t < std::int64_t{DRAWS} * thinning; ++t) chain.step(random);
        for (std::int32_t d = 0; d < DRAWS; ++d) {
          for (std::int32_t t = 0; t < thinning; ++t) chain.step(random);
          values.push_back(valueOf(graphTally(chain.view(), n), member));
        }
      },
      source);
  std::nth_element(values.begin(), values.begin() + DRAWS / 2, values.end());
  return values[DRAWS / 2];
}

// Appends to `ladder` the sets of its last one with the statistic bounded at top, top - 1, ...,
// down to `bottom`, leaving out those that the chain's moves do not connect and those that
// bound nothing on n nodes.
void descend(std::vector<EdgeBounds>& ladder, BoundMember member, std::int32_t top,
             std::int32_t bottom, std::int32_t n) {
  const EdgeBounds from = ladder.back();
  if (const auto& bound = from.*member) top = std::min(top, *bound - 1);
  // No graph on n nodes has more edges of any kind than pairs: a bound of that many leaves the
  // set as it is, a ratio of exactly 1 that is known without a chain.
  top = std::min(top, n * (n - 1) / 2 - 1);
  for (std::int32_t b = top; b >= bottom; --b) {
    EdgeBounds next = from;
    next.*member = b;
    if (b > bottom && boundsProblem(next, n)) continue;
    ladder.push_back(next);
  }
}

std::uint32_t levelSeed(std::uint32_t seed, std::size_t level) {
  return static_cast<std::uint32_t>(splitmix64((std::uint64_t{seed} << 32) | (level + 1)));
}

}  // namespace

std::optional<Share> shareNamed(const std::string& name) {
  if (const ShareRow* row = rowNamed(SHARES, name)) return row->share;
  const std::optional<Statistic> statistic = statisticNamed(name);
  for (const ShareRow& row : SHARES)
    if (statistic == row.statistic) return row.share;
  return std::nullopt;
}

const char* shareName(Share share) {
  for (const ShareRow& row : SHARES)
    if (row.share == share) return row.name;
  return "";
}

std::string shareNames() { return namesText(SHARES); }

std::uint64_t smallGraphCount(std::int32_t n, const EdgeBounds& bounds) {
  const std::uint64_t nodes = n < 0 ? 0 : static_cast<std::uint64_t>(n);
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

CountEstimate estimateCount(const CountSettings& settings, const LevelFinished& finished) {
  const std::int32_t n = settings.n;
  std::vector<EdgeBounds> ladder{settings.bounds};
  std::uint32_t pilots = 0;
  const auto pilot = [&](BoundMember member) {
    return pilotMedian(n, ladder.back(), member, settings.generator, settings.kernel,
                       levelSeed(~settings.seed, pilots++));
  };
  if (settings.share == Share::None) {
    descend(ladder, &EdgeBounds::maxEdges, std::max(2, pilot(&EdgeBounds::maxEdges)), 2, n);
  } else {
    descend(ladder, &EdgeBounds::maxBidirected, pilot(&EdgeBounds::maxBidirected), 0, n);
    if (settings.share == Share::UndirectedOnly)
      descend(ladder, &EdgeBounds::maxDirected, pilot(&EdgeBounds::maxDirected), 0, n);
  }

  CountEstimate result;
  const std::size_t factors = ladder.size() - 1;
  RatioSettings ratio;
  ratio.chains = settings.threads;
  ratio.generator = settings.generator;
  ratio.kernel = settings.kernel;
  ratio.relativeError =
      settings.relativeError / std::sqrt(static_cast<double>(std::max<std::size_t>(factors, 1)));
  double logProduct = 0.0;
  double logVariance = 0.0;
  for (std::size_t i = 0; i < factors; ++i) {
    ratio.seed = levelSeed(settings.seed, i);
    LevelRatio level = estimateLevelRatio(n, ladder[i], ladder[i + 1], ratio);
    logProduct += std::log(level.ratio);
    logVariance += std::pow(level.standardError / level.ratio, 2);
    result.transitions += level.transitions;
    result.levels.push_back(level);
    if (finished) finished(i + 1, factors, result.levels.back());
  }
  double logEstimate = logProduct;
  if (settings.share == Share::None) {
    result.baseSize = smallGraphCount(n, ladder.back());
    logEstimate = std::log(static_cast<double>(result.baseSize)) - logProduct;
  }
  result.estimate = std::exp(logEstimate);
  result.logStandardError = std::sqrt(logVariance);
  result.standardError = result.estimate * result.logStandardError;
  result.low = std::exp(logEstimate - 1.96 * result.logStandardError);
  result.high = std::exp(logEstimate + 1.96 * result.logStandardError);
  return result;
}

std::optional<Problem> countMemoryProblem(const CountSettings& settings) {
  const unsigned chains = settings.threads;
  return memoryProblem(chainGraphsSubject(chains, settings.n),
                       ByteCount{chains} * chainBytes(settings.n), memoryAvailable());
}

}  // namespace mvrcg

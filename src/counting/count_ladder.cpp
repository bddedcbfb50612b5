#include "counting/count_ladder.hpp"

#include <algorithm>
#include <cmath>

#include "chain/chain.hpp"
#include "chain/chain_seed.hpp"
#include "sampling/chain_samples.hpp"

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
  withSource(startState(generator, seed, 0), [&](auto& random) {
    std::int64_t accepted = 0;
    std::int64_t proposed = 0;
    const auto goOn = [] { return false; };
    const auto stepped = [](bool) {};
    // As many transitions of warm-up as the draws span.
    takeChainSamples(chain, random, 0, DRAWS, thinning, accepted, proposed, goOn, stepped,
                     [](std::int64_t, const GraphView&) {});
    takeChainSamples(chain, random, 0, DRAWS, thinning, accepted, proposed, goOn, stepped,
                     [&](std::int64_t, const GraphView& graph) {
                       values.push_back(valueOf(graphTally(graph, n), member));
                     });
  });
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

std::vector<EdgeBounds> countLadder(const CountSettings& settings) {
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
  return ladder;
}

RatioSettings levelSettings(const CountSettings& settings, std::size_t level, std::size_t levels) {
  RatioSettings ratio;
  ratio.seed = levelSeed(settings.seed, level);
  ratio.chains = settings.threads;
  ratio.generator = settings.generator;
  ratio.kernel = settings.kernel;
  ratio.relativeError =
      settings.relativeError / std::sqrt(static_cast<double>(std::max<std::size_t>(levels, 1)));
  return ratio;
}

}  // namespace mvrcg

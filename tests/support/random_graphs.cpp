/*
 * Makes test graphs either pair by pair from random draws or as snapshots along one run of a
 * Chain.
 */
#include "support/random_graphs.hpp"

#include "chain/chain.hpp"

namespace mvrcg::testing {

GraphMatrix randomGraph(std::int32_t n, double density, const std::vector<std::int32_t>& codes,
                        RandomSource& random) {
  GraphMatrix graph(n);
  constexpr std::int32_t RESOLUTION = 1 << 20;
  // A density of 0.5 gives the bound 524288 out of 1048576, and a pair is joined when its draw
  // falls below the bound.
  const auto threshold = static_cast<std::int32_t>(density * RESOLUTION);
  for (std::int32_t a = 0; a < n; ++a)
    for (std::int32_t b = a + 1; b < n; ++b)
      if (random.below(RESOLUTION) < threshold)
        setEdge(
            graph, a, b,
            codes[static_cast<std::size_t>(random.below(static_cast<std::int32_t>(codes.size())))]);
  return graph;
}

std::vector<GraphMatrix> chainStates(std::int32_t n, std::uint32_t seed, std::size_t count,
                                     int stepsBetween) {
  Chain chain(n);
  CRandSource random(seed);
  std::vector<GraphMatrix> states;
  while (states.size() < count) {
    for (int t = 0; t < stepsBetween; ++t) chain.step(random);
    // The snapshot follows the steps, and a step that changes nothing can make neighbouring
    // snapshots equal.
    states.push_back(chain.graph());
  }
  return states;
}

}  // namespace mvrcg::testing

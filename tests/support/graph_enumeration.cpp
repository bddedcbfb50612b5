/*
 * Visits every assignment of codes to node pairs by changing a single graph in place like an
 * odometer, and gets the chain graphs by filtering that enumeration.
 */
#include "support/graph_enumeration.hpp"

#include <utility>

#include "essential/semidirected_cycle.hpp"

namespace mvrcg::testing {

void forEachGraph(std::int32_t n, const std::vector<std::int32_t>& codes,
                  const std::function<void(const GraphMatrix&)>& visit) {
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
  for (std::int32_t a = 0; a < n; ++a)
    for (std::int32_t b = a + 1; b < n; ++b) pairs.emplace_back(a, b);
  std::vector<std::size_t> digit(pairs.size(), 0);
  GraphMatrix graph(n);
  for (auto [a, b] : pairs) setEdge(graph, a, b, codes[0]);
  while (true) {
    // The visitor sees the one graph that the next count changes, so it must copy whatever it
    // wants to keep.
    visit(graph);
    // Count up in base codes.size(), one digit per pair.
    std::size_t p = 0;
    while (p < pairs.size() && digit[p] + 1 == codes.size()) {
      digit[p] = 0;
      setEdge(graph, pairs[p].first, pairs[p].second, codes[0]);
      ++p;
    }
    // All digits have wrapped. Without pairs, as for n = 1, this ends the loop after one visit.
    if (p == pairs.size()) return;
    ++digit[p];
    setEdge(graph, pairs[p].first, pairs[p].second, codes[digit[p]]);
  }
}

void forEachChainGraph(std::int32_t n, const std::function<void(const GraphMatrix&)>& visit) {
  forEachGraph(n, {EDGE_NONE, EDGE_TO, EDGE_FROM, EDGE_BIDIRECTED}, [&](const GraphMatrix& graph) {
    if (!hasSemidirectedCycle(graph)) visit(graph);
  });
}

}  // namespace mvrcg::testing

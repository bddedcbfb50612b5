#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "chain/kernel/kernel.hpp"
#include "enumeration/equivalence_classes.hpp"
#include "enumeration/graph_index.hpp"

namespace mvrcg::enumeration {

// The codes [a][b] of a graph's pairs a < b, in the order of pairsOf(n).
std::vector<std::int32_t> pairCodesOf(std::int32_t n, GraphIndex index);

// The graphs that one proposal of `kernel` turns the graph of `index` into, whether valid or
// not: its candidates before the bounds and the validity test (forEachMove), once for each draw
// that leads there; a completed operator's is its completedCandidate, where it has one. Every move is undone by another, so the chain's moves make an undirected graph
// over the essential graphs.
std::vector<GraphIndex> moveTargets(std::int32_t n, GraphIndex index, Kernel kernel);

// For a level of every class (below 0: the class lies in no set), whether for each bound b from
// 0 to the highest level the classes of level <= b are connected by the moves of `kernel`
// between them: element b of the result. Found by merging components as the levels rise, so that
// one pass over the classes and their moves answers every bound.
std::vector<bool> connectedLevels(std::int32_t n, Kernel kernel,
                                  const std::vector<EquivalenceClass>& classes,
                                  const std::vector<std::int32_t>& levels, unsigned threads);

}  // namespace mvrcg::enumeration

#pragma once

// The stages of the mask-form validity test, each in a file of its own with a scratch of its
// own, as the local test (fast_validity.cpp) runs them: the cycle tests (fast_cycles.cpp), the
// comparison with the essential graph along the live graph's trace (fast_trace.cpp) and the
// elimination with its replay (fast_elimination.cpp). For the test's own files and its tests.

#include <cstddef>

#include "essential/fast_validity_types.hpp"

namespace mvrcg::validity {

// One round of a search: the nodes that follow the nodes of `frontier` and are not yet in
// `reached` become the frontier and join `reached`; nextWord(v, w) is word w of the set of the
// nodes that follow v, taken in one pass over the first `words` (those that the graph's nodes
// take). Returns whether the round found any.
template <std::size_t W, typename NextWord>
inline bool searchOnce(NodeSet<W>& reached, NodeSet<W>& frontier, NextWord nextWord,
                       std::size_t words) {
  NodeSet<W> found;
  forEachNode(
      frontier,
      [&](NodeIndex v) {
        uniteWithWords(
            found, [&](std::size_t w) { return nextWord(v, w); }, words);
      },
      words);
  return takeNewNodes(reached, frontier, found, words);
}

// The nodes reached from `start` by following, again and again, the nodes that follow each
// reached node, as searchOnce follows them.
template <std::size_t W, typename NextWord>
inline NodeSet<W> reachedFrom(const NodeSet<W>& start, NextWord nextWord, std::size_t words) {
  NodeSet<W> reached = start;
  NodeSet<W> frontier = start;
  while (searchOnce(reached, frontier, nextWord, words)) {
  }
  return reached;
}

// The nodes joined to `node` by paths of undirected and bidirected edges: its chain component.
template <std::size_t W>
inline NodeSet<W> chainComponentOf(const MaskGraph<W>& graph, NodeIndex node) {
  return reachedFrom(
      nodeBit<W>(node),
      [&](NodeIndex v, std::size_t w) { return undirectedOrBidirectedWordAt(graph, v, w); },
      wordsInUse(graph));
}

// Whether `graph` has a semi-directed cycle.
template <std::size_t W>
bool hasSemidirectedCycleIn(const MaskGraph<W>& graph, CycleScratch<W>& scratch);

// For a graph whose every semi-directed cycle, if it has one, passes through `node`: whether
// it has one.
template <std::size_t W>
bool hasSemidirectedCycleThrough(const MaskGraph<W>& graph, NodeIndex node);

// Whether `candidate` equals its essential graph.
template <std::size_t W>
bool equalsItsEssentialGraph(const MaskGraph<W>& candidate, RebuildScratch<W>& scratch);

// The same for a candidate made from the live graph by `change`, to which no rule adds
// anything at the ends of the changed pairs nor across them, following the live graph's trace;
// the candidate's trace goes to `trace`.
template <std::size_t W>
bool equalsItsEssentialGraph(const MaskGraph<W>& candidate, const LocalChange<W>& change,
                             const EssentialGraphTrace<W>& live, EssentialGraphTrace<W>& trace,
                             RebuildScratch<W>& scratch);

// Whether a graph without a semi-directed cycle orients, without a new unshielded collider and
// without such a cycle, every chain component that holds one of `nodes` and an undirected edge.
template <std::size_t W>
bool orientsComponentsOf(const MaskGraph<W>& graph, const NodeSet<W>& nodes,
                         EliminationScratch<W>& scratch);

// Whether the chain components that make up `nodes` orient together, without a new unshielded
// collider and without a semi-directed cycle among them, where they may hold directed edges
// and lie on such cycles (on all nodes: what orientCompletely returns on a copy of the matrix).
template <std::size_t W>
bool orientsComponentsJointly(const MaskGraph<W>& graph, const NodeSet<W>& nodes,
                              EliminationScratch<W>& scratch);

// The same for a candidate made from the live graph by `change` that passed the cycle test
// and the comparison, over the components of the changed pairs' `ends`, taking the live graph's
// elimination order where it is known to hold; keeps the orders of the live graph that the
// candidate becomes when it passes.
template <std::size_t W>
bool orientsChangedComponents(const MaskGraph<W>& candidate, const LocalChange<W>& change,
                              const NodeSet<W>& ends, EliminationScratch<W>& scratch);

}  // namespace mvrcg::validity

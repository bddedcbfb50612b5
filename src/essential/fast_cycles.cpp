// The cycle tests of the mask-form validity test: over the whole graph, and through the node
// of a local change.

#include <cstddef>
#include <vector>

#include "essential/fast_validity.hpp"
#include "essential/fast_validity_stages.hpp"

namespace mvrcg::validity {

// A semi-directed cycle exists exactly when some directed edge leads from a chain component
// (nodes joined by undirected and bidirected edges) into itself, or the directed edges between
// components close a cycle; a depth-first search over the components finds either.
template <std::size_t W>
bool hasSemidirectedCycleIn(const MaskGraph<W>& graph, CycleScratch<W>& scratch) {
  NodeSets<W>& components = scratch.components;
  NodeSets<W>& leaving = scratch.leaving;
  std::vector<NodeIndex>& componentOf = scratch.componentOf;
  NodeIndex count = 0;
  const NodeIndex n = graph.nodes();
  NodeSet<W> unplaced = firstNodes<W>(n);
  while (!isEmpty(unplaced)) {
    const NodeSet<W> component = chainComponentOf(graph, lowestNode(unplaced));
    NodeSet<W> heads;
    forEachNode(component, [&](NodeIndex v) {
      heads |= directedFrom(graph, v);
      componentOf[row(v)] = count;
    });
    if (intersects(heads, component)) return true;
    components[row(count)] = component;
    leaving[row(count)] = heads;
    ++count;
    unplaced &= ~component;
  }

  // Components on the search path are grey, finished ones black; a directed edge into a grey
  // component closes a cycle.
  std::vector<NodeIndex>& path = scratch.path;
  NodeSet<W> grey;
  NodeSet<W> black;
  for (NodeIndex start = 0; start < n; ++start) {
    if (contains(black, start)) continue;
    path.clear();
    path.push_back(componentOf[row(start)]);
    grey |= components[row(path.back())];
    while (!path.empty()) {
      const NodeIndex top = path.back();
      const NodeSet<W>& next = leaving[row(top)];
      if (intersects(next, grey)) return true;
      const NodeIndex unvisited = lowestNode(next & ~black);
      if (unvisited != NO_NODE) {
        path.push_back(componentOf[row(unvisited)]);
        grey |= components[row(path.back())];
      } else {
        path.pop_back();
        grey &= ~components[row(top)];
        black |= components[row(top)];
      }
    }
  }
  return false;
}

// For a graph whose every semi-directed cycle, if it has one, passes through `node`: whether
// `node` is reached again from itself along a path with at least one directed edge, that is,
// from the heads of the directed edges leaving its chain component. The search runs from both
// ends at once, a round at a time on the side with the smaller frontier: forward from those
// heads (along undirected and bidirected edges and a -> b), backward from `node` (the same
// steps taken against their direction). A node reached by both lies on such a path; and when
// either side has nothing left to reach without meeting the other, there is none. In a graph
// without the cycle one side usually runs out long before the other would, so the search
// costs about the smaller of the two regions instead of all that the heads reach.
template <std::size_t W>
bool hasSemidirectedCycleThrough(const MaskGraph<W>& graph, NodeIndex node,
                                 const NodeSet<W>& heads) {
  const std::size_t words = wordsInUse(graph);
  NodeSet<W> forward = heads;
  NodeSet<W> forwardFrontier = forward;
  NodeSet<W> backward = nodeBit<W>(node);
  NodeSet<W> backwardFrontier = backward;
  const auto stepForward = [&](NodeIndex v, std::size_t w) { return notIntoWordAt(graph, v, w); };
  const auto stepBackward = [&](NodeIndex v, std::size_t w) { return notOutOfWordAt(graph, v, w); };
  for (;;) {
    if (intersects(forward, backward)) return true;
    const bool forwardNext = nodesIn(forwardFrontier) <= nodesIn(backwardFrontier);
    const bool found = forwardNext ? searchOnce(forward, forwardFrontier, stepForward, words)
                                   : searchOnce(backward, backwardFrontier, stepBackward, words);
    if (!found) return false;
  }
}

#define MVRCG_INSTANTIATE(W)                                                      \
  template bool hasSemidirectedCycleIn<W>(const MaskGraph<W>&, CycleScratch<W>&); \
  template bool hasSemidirectedCycleThrough<W>(const MaskGraph<W>&, NodeIndex, const NodeSet<W>&);
MVRCG_FOR_EACH_MASK_WIDTH(MVRCG_INSTANTIATE)
#undef MVRCG_INSTANTIATE

}  // namespace mvrcg::validity

namespace mvrcg {

template <std::size_t W>
bool hasSemidirectedCycle(const MaskGraph<W>& graph) {
  CycleScratch<W> scratch(graph.nodes());
  return validity::hasSemidirectedCycleIn(graph, scratch);
}

#define MVRCG_INSTANTIATE(W) template bool hasSemidirectedCycle<W>(const MaskGraph<W>&);
MVRCG_FOR_EACH_MASK_WIDTH(MVRCG_INSTANTIATE)
#undef MVRCG_INSTANTIATE

}  // namespace mvrcg

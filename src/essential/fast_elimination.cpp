// The elimination of the mask-form validity test: whether the undirected edges of a graph
// without a semi-directed cycle orient without a new unshielded collider and without such a
// cycle, component by component, and for a candidate near the live graph, by the live graph's
// order where it is known to hold.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "essential/fast_validity_stages.hpp"
#include "essential/fast_validity_testing.hpp"

namespace mvrcg::validity {

namespace {

// From this width on, a member's turned edges and arrowheads are listed in one pass over its
// row's words and tested one by one against a neighbour's row when they are fewer than the row's
// words; below it a row is a word or a few, and the set operations cost no more.
constexpr std::size_t LISTED_ARROWHEADS_FROM_WIDTH = 8;

// Whether the block of members [first, last) of the scratch, all of them in `unplaced`, can come
// last among the unplaced nodes of its component: every other arrowhead at a member s, old or
// new, comes from a neighbour of each y whose edge y - s is turned into s. (y itself is always
// among the arrowheads and never its own neighbour.)
template <std::size_t W>
bool canComeLastAmong(const MaskGraph<W>& graph, std::size_t first, std::size_t last,
                      const NodeSet<W>& unplaced, EliminationScratch<W>& scratch) {
  for (std::size_t m = first; m < last; ++m) {
    const NodeIndex s = scratch.members[m];
    const NodeSet<W>& oldHeads = graph.headAt[row(s)];
    if constexpr (W >= LISTED_ARROWHEADS_FROM_WIDTH) {
      std::vector<NodeIndex>& arrowheads = scratch.arrowheads;
      std::vector<NodeIndex>& turned = scratch.turned;
      arrowheads.clear();
      turned.clear();
      const std::size_t words = wordsInUse(graph);
      for (std::size_t w = 0; w < words; ++w) {
        const std::uint64_t turnedWord = undirectedWordAt(graph, s, w) & unplaced.words[w];
        for (std::uint64_t word = oldHeads.words[w] | turnedWord; word != 0; word &= word - 1) {
          const int bit = std::countr_zero(word);
          const NodeIndex a = static_cast<NodeIndex>(64 * w) + bit;
          arrowheads.push_back(a);
          if (((turnedWord >> bit) & 1) != 0) turned.push_back(a);
        }
      }
      if (turned.empty()) continue;
      if (arrowheads.size() <= W) {
        for (const NodeIndex y : turned) {
          const NodeSet<W>& neighbours = graph.adjacent[row(y)];
          for (const NodeIndex a : arrowheads)
            if (a != y && !contains(neighbours, a)) return false;
        }
        continue;
      }
    }
    const NodeSet<W> turned = setOfWords<W>(
        [&](std::size_t w) { return undirectedWordAt(graph, s, w) & unplaced.words[w]; });
    const NodeSet<W> arrowheads = oldHeads | turned;
    if (anyNode(turned,
                [&](NodeIndex y) { return !atMostOneNode(arrowheads & ~graph.adjacent[row(y)]); }))
      return false;
  }
  return true;
}

// orientCompletely's elimination over blocks (nodes joined by bidirected edges), for a graph
// without a semi-directed cycle, one chain component at a time.
//
// In such a graph every directed edge joins two chain components, and the directed edges
// between components close no cycle; orienting undirected edges adds directed edges inside
// components only. A semi-directed cycle of an orientation that left a component by an old
// directed edge could never come back to it, so every such cycle lies inside one component; and
// whether an orientation makes a new unshielded collider at s depends on the arrowheads at s,
// which beside the fixed old ones come from s's own component. The orientations of the
// components therefore do not constrain each other: the graph has a valid orientation exactly
// when each component with an undirected edge has one, with the old arrowheads at its members
// as they are, and the elimination runs on such components alone.
//
// Inside a component no directed edge is left, and while a block is unplaced its members have
// exactly the graph's arrowheads, its undirected edges to placed blocks having become tails at
// its members; so the graph and the set of unplaced nodes say all that the test of a block
// reads, and nothing is written but which blocks are placed. The matrix routine shows that any
// block that can come last will do. Placing blocks only shrinks the unplaced nodes, and with
// them every set that the test reads, so a block that can come last still can after more are
// placed; and only the blocks joined to a newly placed one by an undirected edge can become
// able. The blocks found able wait on a list, and after each placement only those neighbours
// are tested again. The step at which each member's block is placed goes to the scratch's
// candidatePlacedAt.
//
// The blocks are kept as lists of their members, numbered by their lowest member: most blocks
// are single nodes, and a list costs a block what it holds, where a set would cost its width.
//
// With `withDirectedEdges`, `component` is a union of chain components of any graph, which may
// hold directed edges and lie on semi-directed cycles together (orientsComponentsJointly). A
// block can then come last only if, besides, no directed edge leaves it for an unplaced node:
// that is orientCompletely's test. While a block is unplaced its members still have exactly the
// graph's arrowheads (an undirected edge to a placed block has become a tail at the member, a
// directed edge out of it into the placed block), and this test too only gets weaker as blocks
// are placed; a block can become able through an undirected edge to the placed one or a
// directed edge into it, so those neighbours are tested again.
template <std::size_t W, bool withDirectedEdges = false>
bool orientsComponent(const MaskGraph<W>& graph, const NodeSet<W>& component,
                      EliminationScratch<W>& scratch) {
  std::vector<NodeIndex>& members = scratch.members;
  std::vector<NodeIndex>& blockStart = scratch.blockStart;
  std::vector<NodeIndex>& blockOf = scratch.blockOf;
  members.clear();
  blockStart.clear();
  NodeIndex count = 0;
  const std::size_t words = wordsInUse(graph);
  NodeSet<W> unassigned = component;
  const bool closesCycle = anyNode(
      component,
      [&](NodeIndex v) {
        if (!contains(unassigned, v)) return false;
        blockStart.push_back(static_cast<NodeIndex>(members.size()));
        const NodeIndex block = count++;
        if (noNodeInWords<W>([&](std::size_t w) { return bidirectedWordAt(graph, v, w); }, words)) {
          members.push_back(v);
          blockOf[row(v)] = block;
          eraseNode(unassigned, v);
          return false;
        }
        const NodeSet<W> joined = reachedFrom(
            nodeBit<W>(v),
            [&](NodeIndex u, std::size_t w) { return bidirectedWordAt(graph, u, w); }, words);
        // An undirected or directed edge inside a block closes a cycle with the block's
        // bidirected path, whichever way it points (a component of a graph without a
        // semi-directed cycle holds no directed edge).
        return anyNode(joined, [&](NodeIndex u) {
          members.push_back(u);
          blockOf[row(u)] = block;
          eraseNode(unassigned, u);
          if constexpr (withDirectedEdges)
            return intersects(graph.adjacent[row(u)] & ~bidirectedAt(graph, u), joined);
          return intersects(undirectedAt(graph, u), joined);
        });
      },
      words);
  if (closesCycle) return false;
  blockStart.push_back(static_cast<NodeIndex>(members.size()));

  NodeSet<W> unplaced = component;
  const auto firstOf = [&](NodeIndex block) {
    return static_cast<std::size_t>(blockStart[row(block)]);
  };
  const auto canComeLast = [&](NodeIndex block) {
    if constexpr (withDirectedEdges) {
      for (std::size_t m = firstOf(block); m < firstOf(block + 1); ++m)
        if (intersects(directedFrom(graph, members[m]), unplaced)) return false;
    }
    return canComeLastAmong(graph, firstOf(block), firstOf(block + 1), unplaced, scratch);
  };
  // The unplaced nodes whose block may become able when s is placed.
  const auto nearWordOf = [&](NodeIndex s, std::size_t w) {
    return (withDirectedEdges ? notOutOfWordAt(graph, s, w) : undirectedWordAt(graph, s, w)) &
           unplaced.words[w];
  };
  std::vector<NodeIndex>& able = scratch.able;
  able.clear();
  NodeSet<W> found;  // the blocks put on the list, placed or not
  for (NodeIndex block = 0; block < count; ++block) {
    if (!canComeLast(block)) continue;
    able.push_back(block);
    insertNode(found, block);
  }
  const auto mayBecomeAble = [&](NodeIndex t) {
    const NodeIndex block = blockOf[row(t)];
    if (contains(found, block) || !canComeLast(block)) return;
    able.push_back(block);
    insertNode(found, block);
  };
  for (NodeIndex placed = 0; placed < count; ++placed) {
    if (able.empty()) return false;
    const NodeIndex last = able.back();
    able.pop_back();
    const std::size_t first = firstOf(last);
    const std::size_t end = firstOf(last + 1);
    for (std::size_t m = first; m < end; ++m) {
      eraseNode(unplaced, members[m]);
      scratch.candidatePlacedAt[row(members[m])] = placed;
    }
    // The placed block's unplaced neighbours that may become able, ascending.
    if (end == first + 1) {
      const NodeIndex s = members[first];
      forEachNodeOfWords<W>([&](std::size_t w) { return nearWordOf(s, w); }, mayBecomeAble, words);
    } else {
      NodeSet<W> near;
      for (std::size_t m = first; m < end; ++m)
        uniteWithWords(
            near, [&](std::size_t w) { return nearWordOf(members[m], w); }, words);
      forEachNode(near, mayBecomeAble, words);
    }
  }
  return true;
}

// Check builds confirm every replayed order by the full elimination, which is complete: the
// replay shows an orientation only where one exists, and only this check would notice a flaw in
// the bookkeeping of which orders are known. The elimination's steps go to candidatePlacedAt,
// which only eliminated components take over.
template <std::size_t W>
void expectEliminationOrients([[maybe_unused]] const MaskGraph<W>& graph,
                              [[maybe_unused]] const NodeSet<W>& component,
                              [[maybe_unused]] EliminationScratch<W>& scratch) {
#ifdef MVRCG_CHECKS
  if (!orientsComponent(graph, component, scratch)) {
    std::fprintf(stderr, "orientation: the live order was replayed where no orientation exists\n");
    std::abort();
  }
#endif
}

}  // namespace

// The live graph's order of a component is taken again, without a test, where it is known to
// orient the candidate's component too. It is known when the change keeps the chain
// components (no changed pair was or became undirected or bidirected, which leaves adding or
// removing one directed edge) and every node of the component has a step of the live graph's
// elimination. That order holds for the candidate, block by block:
// - The candidate keeps the live graph's undirected and bidirected edges, so its component,
//   blocks and undirected neighbours are the live ones, and at each step the same nodes are
//   unplaced. A block can come last unless some member s has an unplaced undirected neighbour y
//   and another arrowhead at s, old or turned, from a node w not adjacent to y.
// - An old arrowhead w *-> s with s - y and w, y not adjacent is what rule A orients s -> y
//   from; the candidate passed the comparison, so it equals its essential graph, to which no
//   rule adds anything: every old arrowhead at s comes from a node adjacent to all its
//   undirected neighbours.
// - A turned one comes from another unplaced undirected neighbour w of s. The live order
//   placed the block, so in the live graph w and y were adjacent. If the change took that edge
//   away, it was directed (an undirected one would not keep the components), joining w and y,
//   which lie in one chain component through s: a directed edge there closes a semi-directed
//   cycle with w - s - y, which the live graph does not have.
// So no block of a known component needs a test, and what carries the replay is the
// bookkeeping: a step is kept only for the live graph's components that an elimination
// oriented and that no later change altered but in this way. An eliminated component takes the
// candidate's steps; a changed component that is not tried (it has no undirected edge) has its
// steps forgotten; a component that no change reaches keeps its rows, and with them its order.
template <std::size_t W>
bool orientsChangedComponents(const MaskGraph<W>& candidate, const LocalChange<W>& change,
                              const NodeSet<W>& ends, EliminationScratch<W>& scratch,
                              const NodeSet<W>* centreComponent) {
  std::vector<NodeIndex>& placedAt = scratch.placedAt;
  constexpr NodeIndex NOT_PLACED = EliminationScratch<W>::NOT_PLACED;
  const std::size_t words = wordsInUse(candidate);
  const auto componentOf = [&](NodeIndex v) -> NodeSet<W> {
    if (change.keepsComponents) return liveComponentOf(scratch.components, candidate, v);
    if (centreComponent != nullptr && contains(*centreComponent, v)) return *centreComponent;
    return chainComponentOf(candidate, v);
  };
  NodeSet<W> withUndirected;
  forEachNode(ends, [&](NodeIndex v) {
    if (!noNodeInWords<W>([&](std::size_t w) { return undirectedWordAt(candidate, v, w); }, words))
      insertNode(withUndirected, v);
  });
  NodeSet<W> tried;
  NodeSet<W> eliminated;
  while (!isEmpty(withUndirected)) {
    const NodeSet<W> component = componentOf(lowestNode(withUndirected));
    const bool known =
        change.keepsComponents &&
        !anyNode(
            component, [&](NodeIndex v) { return placedAt[row(v)] == NOT_PLACED; }, words);
    if (known) {
      expectEliminationOrients(candidate, component, scratch);
    } else {
      if (!orientsComponent(candidate, component, scratch)) return false;
      eliminated |= component;
    }
    tried |= component;
    withUndirected &= ~component;
  }
  for (NodeSet<W> untried = ends & ~tried; !isEmpty(untried);) {
    const NodeSet<W> component = componentOf(lowestNode(untried));
    forEachNode(
        component, [&](NodeIndex v) { placedAt[row(v)] = NOT_PLACED; }, words);
    untried &= ~component;
  }
  if (change.keepsComponents)
    keepHeadsAfter(scratch.components, candidate, change, ends);
  else
    forgetComponentsAt(scratch.components, ends, words);
  forEachNode(
      eliminated, [&](NodeIndex v) { placedAt[row(v)] = scratch.candidatePlacedAt[row(v)]; },
      words);
  return true;
}

template <std::size_t W>
bool orientsComponentsOf(const MaskGraph<W>& graph, const NodeSet<W>& nodes,
                         EliminationScratch<W>& scratch) {
  NodeSet<W> withUndirected;
  forEachNode(nodes, [&](NodeIndex v) {
    if (!isEmpty(undirectedAt(graph, v))) insertNode(withUndirected, v);
  });
  while (!isEmpty(withUndirected)) {
    const NodeSet<W> component = chainComponentOf(graph, lowestNode(withUndirected));
    if (!orientsComponent(graph, component, scratch)) return false;
    withUndirected &= ~component;
  }
  return true;
}

// orientCompletely's elimination over the blocks of `nodes`, chain components that may hold
// directed edges and lie on semi-directed cycles with each other, so that they do not orient
// independently: orientsComponent with the directed edges among the unplaced nodes heeded.
template <std::size_t W>
bool orientsComponentsJointly(const MaskGraph<W>& graph, const NodeSet<W>& nodes,
                              EliminationScratch<W>& scratch) {
  return orientsComponent<W, true>(graph, nodes, scratch);
}

#define MVRCG_INSTANTIATE(W)                                                            \
  template bool orientsComponentsJointly<W>(const MaskGraph<W>&, const NodeSet<W>&,     \
                                            EliminationScratch<W>&);                    \
  template bool orientsComponentsOf<W>(const MaskGraph<W>&, const NodeSet<W>&,          \
                                       EliminationScratch<W>&);                         \
  template bool orientsChangedComponents<W>(const MaskGraph<W>&, const LocalChange<W>&, \
                                            const NodeSet<W>&, EliminationScratch<W>&,  \
                                            const NodeSet<W>*);
MVRCG_FOR_EACH_MASK_WIDTH(MVRCG_INSTANTIATE)
#undef MVRCG_INSTANTIATE

}  // namespace mvrcg::validity

namespace mvrcg {

template <std::size_t W>
bool hasCompleteOrientation(const MaskGraph<W>& graph) {
  EliminationScratch<W> scratch(graph.nodes());
  return validity::orientsComponentsOf(graph, firstNodes<W>(graph.nodes()), scratch);
}

#define MVRCG_INSTANTIATE(W) template bool hasCompleteOrientation<W>(const MaskGraph<W>&);
MVRCG_FOR_EACH_MASK_WIDTH(MVRCG_INSTANTIATE)
#undef MVRCG_INSTANTIATE

}  // namespace mvrcg

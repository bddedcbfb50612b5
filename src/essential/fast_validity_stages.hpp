#pragma once

// The stages of the mask-form validity test, each in a file of its own with a scratch of its
// own, as the local test (fast_validity.cpp) runs them: the cycle tests (fast_cycles.cpp), the
// comparison with the essential graph along the live graph's trace (fast_trace.cpp) and the
// elimination with its replay (fast_elimination.cpp). For the test's own files and its tests.

#include <cstddef>
#include <cstdio>
#include <cstdlib>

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

// The chain component of `node` in a candidate made from the live graph by a change that keeps
// the components (no changed pair was or became undirected or bidirected): the live graph's,
// since the candidate has exactly its undirected and bidirected edges. Searched for in the
// candidate only while not known, and then kept. Check builds confirm it by a search.
template <std::size_t W>
inline const NodeSet<W>& liveComponentOf(LiveComponents<W>& components,
                                         const MaskGraph<W>& candidate, NodeIndex node) {
  if (components.storedAt[row(node)] == LiveComponents<W>::UNKNOWN) {
    const NodeSet<W> component = chainComponentOf(candidate, node);
    const NodeIndex lowest = lowestNode(component);
    components.members[row(lowest)] = component;
    eraseNode(components.headsKnown, lowest);
    forEachNode(
        component, [&](NodeIndex v) { components.storedAt[row(v)] = lowest; },
        wordsInUse(candidate));
  }
  const NodeSet<W>& known = components.members[row(components.storedAt[row(node)])];
#ifdef MVRCG_CHECKS
  if (known != chainComponentOf(candidate, node)) {
    std::fprintf(stderr, "validity: a kept chain component is not the live graph's\n");
    std::abort();
  }
#endif
  return known;
}

// After a change that does not keep the components was accepted, with `ends` the ends of its
// changed pairs: forgets the live graph's components that held one of them. No other component
// can have changed: its members' undirected and bidirected edges are those they had, since no
// changed pair has an end among them, and none of them joins a node outside, so it is still a
// whole component of the new live graph.
template <std::size_t W>
inline void forgetComponentsAt(LiveComponents<W>& components, const NodeSet<W>& ends,
                               std::size_t words) {
  forEachNode(
      ends,
      [&](NodeIndex v) {
        const NodeIndex stored = components.storedAt[row(v)];
        if (stored == LiveComponents<W>::UNKNOWN) return;
        forEachNode(
            components.members[row(stored)],
            [&](NodeIndex u) { components.storedAt[row(u)] = LiveComponents<W>::UNKNOWN; }, words);
      },
      words);
}

// The heads of the directed edges from the members of `component`.
template <std::size_t W>
inline NodeSet<W> headsFrom(const MaskGraph<W>& graph, const NodeSet<W>& component) {
  const std::size_t words = wordsInUse(graph);
  NodeSet<W> heads;
  forEachNode(
      component,
      [&](NodeIndex v) {
        uniteWithWords(
            heads, [&](std::size_t w) { return directedWordFrom(graph, v, w); }, words);
      },
      words);
  return heads;
}

// `heads`, the heads of the directed edges from the members of `component` in the live graph,
// made those in a candidate made from it by `change`. Only a changed pair with an end in the
// component can change them, and only at its other end q, whose bit becomes whether some
// member has an edge into q: at the partners when the centre is a member, at the centre when
// a partner is. Every other pair from a member is the live graph's. Taken again it changes
// nothing.
template <std::size_t W>
inline void makeHeadsOfCandidate(NodeSet<W>& heads, const NodeSet<W>& component,
                                 const MaskGraph<W>& candidate, const LocalChange<W>& change) {
  const std::size_t words = wordsInUse(candidate);
  const auto recount = [&](NodeIndex q) {
    const bool fromMember = !noNodeInWords<W>(
        [&](std::size_t w) { return component.words[w] & directedWordInto(candidate, q, w); },
        words);
    if (fromMember)
      insertNode(heads, q);
    else
      eraseNode(heads, q);
  };
  if (contains(component, change.centre)) forEachNode(change.partners, recount, words);
  if (intersects(component, change.partners)) recount(change.centre);
}

// The heads of the directed edges from the members of the centre's chain component in a
// candidate made from the live graph by `change`, which keeps the components: from the kept
// heads of the live component where they are known, else from the members' rows. Check builds
// confirm them from the rows.
template <std::size_t W>
inline NodeSet<W> headsFromCentreComponent(LiveComponents<W>& components,
                                           const MaskGraph<W>& candidate,
                                           const LocalChange<W>& change) {
  const NodeSet<W>& component = liveComponentOf(components, candidate, change.centre);
  const NodeIndex stored = components.storedAt[row(change.centre)];
  if (!contains(components.headsKnown, stored)) return headsFrom(candidate, component);
  NodeSet<W> heads = components.heads[row(stored)];
  makeHeadsOfCandidate(heads, component, candidate, change);
#ifdef MVRCG_CHECKS
  if (heads != headsFrom(candidate, component)) {
    std::fprintf(stderr,
                 "validity: the kept heads of a chain component are not the live graph's\n");
    std::abort();
  }
#endif
  return heads;
}

// After a change that keeps the components was accepted, with `ends` the ends of its changed
// pairs: the kept heads of the components that hold one of them made those of the new live
// graph (no other component's can have changed), and those of the centre's, if not known, taken
// from its rows.
template <std::size_t W>
inline void keepHeadsAfter(LiveComponents<W>& components, const MaskGraph<W>& candidate,
                           const LocalChange<W>& change, const NodeSet<W>& ends) {
  forEachNode(
      ends,
      [&](NodeIndex v) {
        const NodeIndex stored = components.storedAt[row(v)];
        if (stored == LiveComponents<W>::UNKNOWN) return;
        const NodeSet<W>& component = components.members[row(stored)];
        if (contains(components.headsKnown, stored)) {
          makeHeadsOfCandidate(components.heads[row(stored)], component, candidate, change);
        } else if (v == change.centre) {
          components.heads[row(stored)] = headsFrom(candidate, component);
          insertNode(components.headsKnown, stored);
        }
      },
      wordsInUse(candidate));
}

// Whether `graph` has a semi-directed cycle.
template <std::size_t W>
bool hasSemidirectedCycleIn(const MaskGraph<W>& graph, CycleScratch<W>& scratch);

// For a graph whose every semi-directed cycle, if it has one, passes through `node`, with
// `heads` the heads of the directed edges from the members of its chain component: whether it
// has one.
template <std::size_t W>
bool hasSemidirectedCycleThrough(const MaskGraph<W>& graph, NodeIndex node,
                                 const NodeSet<W>& heads);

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
// elimination order where it is known to hold, and the kept chain components where the change
// keeps them; keeps the orders of the live graph that the candidate becomes when it passes, and
// forgets the kept components that it alters. `centreComponent`, when given, is the candidate's
// chain component of the centre, already found.
template <std::size_t W>
bool orientsChangedComponents(const MaskGraph<W>& candidate, const LocalChange<W>& change,
                              const NodeSet<W>& ends, EliminationScratch<W>& scratch,
                              const NodeSet<W>* centreComponent = nullptr);

}  // namespace mvrcg::validity

// The mask-form validity test: the whole test, and the local test of a candidate near the live
// graph, which rejects most candidates by a look at the changed pairs before it runs the stages
// (fast_validity_stages.hpp).

#include "essential/fast_validity.hpp"

#include <cstddef>
#include <optional>

#include "essential/fast_rules.hpp"
#include "essential/fast_validity_stages.hpp"

namespace mvrcg {

namespace {

using validity::chainComponentOf;
using validity::equalsItsEssentialGraph;
using validity::hasSemidirectedCycleIn;
using validity::hasSemidirectedCycleThrough;
using validity::headsFrom;
using validity::headsFromCentreComponent;
using validity::orientsChangedComponents;
using validity::orientsComponentsJointly;
using validity::orientsComponentsOf;
using validity::reachedFrom;
using validity::row;

// False when a rule adds something at a node i that is adjacent to both ends of the changed pair
// k - u and is no end of a changed pair, in one of the instances that read that pair; every
// other instance at i reads only pairs that the live graph has too, where it adds nothing.
// Each instance is tested for both ends as k, with the nodes i taken a set at a time:
// - A: k into i, i - u, k not adjacent to u;
// - B: k into i, i into u, k - u with a tail end at u;
// - C with y = u: k into u, i - u, and the rule at i for y = u (k one of its x or z);
// - C with x and z the ends: k and u not adjacent, i - k, and some y with i - y and both
//   ends into y.
template <std::size_t W>
bool rulesAddNothingAcross(const MaskGraph<W>& graph, NodeIndex k, NodeIndex u,
                           const NodeSet<W>& common) {
  const bool adjacentEnds = contains(graph.adjacent[row(k)], u);
  const NodeSet<W> kInto = common & graph.headAway[row(k)];
  if (!adjacentEnds && intersects(kInto, undirectedAt(graph, u))) return false;
  if (adjacentEnds && !contains(graph.headAway[row(k)], u) &&
      intersects(kInto, graph.headAt[row(u)]))
    return false;
  const NodeSet<W>& intoU = graph.headAt[row(u)];
  if (contains(intoU, k)) {
    const bool adds = anyNode(common & undirectedAt(graph, u), [&](NodeIndex i) {
      const NodeSet<W>& neighbours = graph.adjacent[row(i)];
      return anyNode(undirectedAt(graph, i) & intoU, [&](NodeIndex x) {
        return !validity::atMostOneIntoNotAdjacent(graph, neighbours, intoU, x);
      });
    });
    if (adds) return false;
  }
  if (!adjacentEnds) {
    const NodeSet<W> intoBoth = graph.headAway[row(k)] & graph.headAway[row(u)];
    if (!isEmpty(intoBoth) && anyNode(common & undirectedAt(graph, k), [&](NodeIndex i) {
          return intersects(undirectedAt(graph, i), intoBoth);
        }))
      return false;
  }
  return true;
}

// Whether the construction of the essential graph could ever put the arrowhead at h on t - h
// (one of the graph's, t into h) into a result that holds no arrowhead outside the graph. The
// result only gains arrowheads and keeps the skeleton, so where the graph equals its essential
// graph, every result on the way holds only the graph's arrowheads, and each of them was put in
// by one of these, whose premises then hold in the graph itself:
// - the collider step at h: t and some y not adjacent to t into h;
// - rule A at t (k into t, t - h, k not adjacent to h): some k other than h into t;
// - rule B at some i (t into i, i into h, t - h with a tail end at h): an i that t points into
//   and that points into h;
// - rule C at t with y = h (x - t - h, x into h, and a neighbour z of t other than x into h,
//   not adjacent to x): two neighbours of t into h that are not adjacent.
// So where none holds, the graph differs from its essential graph. A test of the few premises
// at the changed pairs' ends, cheaper than the comparison, which would run to its end there.
template <std::size_t W>
bool canArise(const MaskGraph<W>& graph, NodeIndex t, NodeIndex h) {
  const std::size_t words = wordsInUse(graph);
  const NodeSet<W>& intoH = graph.headAt[row(h)];
  const NodeSet<W>& adjacentT = graph.adjacent[row(t)];
  const NodeSet<W>& adjacentH = graph.adjacent[row(h)];
  // t itself is among the nodes into h that are not its neighbours.
  if (!atMostOneNodeOfWords<W>([&](std::size_t w) { return intoH.words[w] & ~adjacentT.words[w]; },
                               words))
    return true;
  const NodeSet<W>& intoT = graph.headAt[row(t)];
  // h is not its own neighbour either.
  if (anyNodeOfWords<W>([&](std::size_t w) { return intoT.words[w] & ~adjacentH.words[w]; },
                        [&](NodeIndex k) { return k != h; }, words))
    return true;
  if (intersects(graph.headAway[row(t)], intoH)) return true;
  // x itself is among the nodes into h that are not its neighbours.
  return anyNodeOfWords<W>(
      [&](std::size_t w) { return adjacentT.words[w] & intoH.words[w]; },
      [&](NodeIndex x) { return !validity::atMostOneIntoNotAdjacent(graph, adjacentT, intoH, x); },
      words);
}

}  // namespace

// The last stage, for a candidate that passed the cycle test and the comparison: whether it has
// a valid orientation, one of every undirected edge that makes no new unshielded collider and no
// semi-directed cycle. Only the chain components that hold an end of a changed pair are tried:
// every other component has, row for row, the members, edges and arrowheads of one of the live
// graph's, which orients, being valid. The whole test tries every component.
//
// Why the whole test accepts exactly the essential graphs that the matrix routine accepts, and
// only candidates shown to be essential graphs of MVR chain graphs:
// - The cycle test ran on the candidate (in the local form, through the changed pairs, where
//   every new cycle must pass): it has no semi-directed cycle.
// - The comparison rebuilt the essential graph from the candidate's skeleton and unshielded
//   colliders; any orientation without a new unshielded collider keeps both, so its essential
//   graph is the one that was compared, whichever orientation it is.
// - Here the elimination builds a valid orientation whenever one exists, and fails only when
//   none does; the matrix routine accepts exactly then too (by its greedy walk when that
//   reaches the end without a cycle, by the same elimination otherwise). The oriented copy is
//   then an MVR chain graph whose essential graph is the candidate. The local form
//   (orientsChangedComponents) first replays the live graph's order of a component's blocks,
//   which shows an orientation when it holds, and eliminates where it does not.
// The greedy walk is not needed here: it finds only some of the orientations that the
// elimination finds, and the elimination over the few components that a change touches costs
// less than the walk over the whole graph.
template <std::size_t W>
bool isEssentialGraph(const MaskGraph<W>& candidate) {
  ValidityWorkspace<W> workspace(candidate.nodes());
  return !hasSemidirectedCycleIn(candidate, workspace.cycles) &&
         equalsItsEssentialGraph(candidate, workspace.rebuild) &&
         orientsComponentsOf(candidate, firstNodes<W>(candidate.nodes()), workspace.elimination);
}

// The live graph is its own essential graph, so no rule adds anything to it anywhere. A rule
// that adds something to the candidate reads a changed pair, so it works at an end of that
// pair or at a node adjacent to both ends; a look at the ends and at the instances that read
// a changed pair at the other nodes rejects most candidates, and when it passes, the
// candidate is closed everywhere. Every semi-directed cycle of the
// candidate uses a changed pair, as the live graph has none, and so passes through the centre;
// removing edges makes none.
template <std::size_t W>
bool isEssentialGraphAfter(const MaskGraph<W>& candidate, const LocalChange<W>& change,
                           const EssentialGraphTrace<W>& liveTrace,
                           EssentialGraphTrace<W>& candidateTrace,
                           ValidityWorkspace<W>& workspace) {
  NodeSet<W> ends = change.partners;
  insertNode(ends, change.centre);
  if (!rulesAddNothingAt(candidate, ends)) return false;
  const NodeIndex x = change.centre;
  const bool addsAcross = anyNode(change.partners, [&](NodeIndex b) {
    const NodeSet<W> common = candidate.adjacent[row(x)] & candidate.adjacent[row(b)] & ~ends;
    return !isEmpty(common) && (!rulesAddNothingAcross(candidate, x, b, common) ||
                                !rulesAddNothingAcross(candidate, b, x, common));
  });
  if (addsAcross) return false;
  const bool missesArrowhead = anyNode(ends, [&](NodeIndex h) {
    return anyNode(candidate.headAt[row(h)],
                   [&](NodeIndex t) { return !canArise(candidate, t, h); });
  });
  if (missesArrowhead) return false;
  // The candidate's chain component of the centre, where a change that alters the components
  // has it searched for the cycle test; the elimination takes it again.
  NodeSet<W> centreComponent;
  const bool centreComponentFound = !change.onlyRemovesEdges && !change.keepsComponents;
  if (centreComponentFound) centreComponent = chainComponentOf(candidate, x);
  if (!change.onlyRemovesEdges &&
      hasSemidirectedCycleThrough(
          candidate, x,
          change.keepsComponents
              ? headsFromCentreComponent(workspace.elimination.components, candidate, change)
              : headsFrom(candidate, centreComponent)))
    return false;
  return equalsItsEssentialGraph(candidate, change, liveTrace, candidateTrace, workspace.rebuild) &&
         orientsChangedComponents(candidate, change, ends, workspace.elimination,
                                  centreComponentFound ? &centreComponent : nullptr);
}

// The valid essential graph has no semi-directed cycle, so every cycle of the graph takes a
// changed pair and passes through the centre. An orientation adds directed edges only inside
// chain components. So a cycle of an orientation either stays in one component, or takes one
// of the graph's own directed edges and is then a semi-directed cycle of the graph (its
// undirected edges passed either way), through the centre: all its nodes are in `joint`, the
// nodes reached from the centre and reaching it along undirected and bidirected edges either
// way and directed ones forwards, a union of chain components with the centre's. Whether an
// orientation makes a new unshielded collider at a node depends on its fixed arrowheads and the
// turned edges of its own component. So `joint` orients on its own (orientsComponentsJointly),
// and every other component on its own: it holds no directed edge, which would close a cycle
// through the centre, and lies on no cycle with another. Of those, one that holds no end of a
// changed pair has, row for row, the members, edges and arrowheads of one of the valid
// essential graph's, which orients; the others are tried as the validity test tries them
// (orientsComponentsOf).
// Where an orientation exists, its essential graph is that of the graph itself: orienting adds
// arrowheads only on undirected edges and none that makes a new unshielded collider, so the
// orientation keeps the graph's skeleton and unshielded colliders, and the essential graph is
// built from nothing else. So no orientation is made, nor is the greedy walk that the matrix
// routine tries first needed: where it reaches the end without a cycle it is one such
// orientation, and the essential graph is the same.
template <std::size_t W>
std::optional<MaskGraph<W>> essentialGraphImpliedBy(const MaskGraph<W>& graph, NodeIndex centre,
                                                    const NodeSet<W>& partners) {
  const std::size_t words = wordsInUse(graph);
  const NodeSet<W> start = nodeBit<W>(centre);
  const NodeSet<W> joint =
      reachedFrom(
          start, [&](NodeIndex v, std::size_t w) { return notIntoWordAt(graph, v, w); }, words) &
      reachedFrom(
          start, [&](NodeIndex v, std::size_t w) { return notOutOfWordAt(graph, v, w); }, words);
  EliminationScratch<W> elimination(graph.nodes());
  if (!orientsComponentsJointly(graph, joint, elimination) ||
      !orientsComponentsOf(graph, partners & ~joint, elimination))
    return std::nullopt;
  return essentialGraphOf(graph);
}

#define MVRCG_INSTANTIATE(W)                                                                      \
  template std::optional<MaskGraph<W>> essentialGraphImpliedBy<W>(const MaskGraph<W>&, NodeIndex, \
                                                                  const NodeSet<W>&);             \
  template bool isEssentialGraph<W>(const MaskGraph<W>&);                                         \
  template bool isEssentialGraphAfter<W>(const MaskGraph<W>&, const LocalChange<W>&,              \
                                         const EssentialGraphTrace<W>&, EssentialGraphTrace<W>&,  \
                                         ValidityWorkspace<W>&);
MVRCG_FOR_EACH_MASK_WIDTH(MVRCG_INSTANTIATE)
#undef MVRCG_INSTANTIATE

}  // namespace mvrcg

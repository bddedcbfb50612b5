// The comparison of a candidate with its essential graph in the mask-form validity test: the
// construction rebuilt from the candidate's skeleton and colliders, and for a candidate near
// the live graph, rebuilt along the live graph's trace; and the traces themselves.

#include <cstddef>
#include <vector>

#include "essential/fast_rules.hpp"
#include "essential/fast_validity.hpp"
#include "essential/fast_validity_stages.hpp"

namespace mvrcg::validity {

namespace {

// The pairs of the result that may differ between the candidate's construction and the live
// graph's at the same point: for each node, the other ends of such pairs. The rows are the
// scratch's, empty at the start and emptied again at the end.
template <std::size_t W>
class DifferingPairs {
 public:
  DifferingPairs(const MaskGraph<W>& result, NodeSets<W>& pairs) : result_(result), pairs_(pairs) {}
  ~DifferingPairs() {
    forEachNode(rows_, [&](NodeIndex v) { pairs_[row(v)] = NodeSet<W>{}; });
  }
  DifferingPairs(const DifferingPairs&) = delete;
  DifferingPairs& operator=(const DifferingPairs&) = delete;

  void add(NodeIndex a, const NodeSet<W>& others) {
    if (isEmpty(others)) return;
    pairs_[row(a)] |= others;
    forEachNode(others, [&](NodeIndex b) { insertNode(pairs_[row(b)], a); });
    rows_ |= others;
    insertNode(rows_, a);
  }
  void add(const typename EssentialGraphTrace<W>::Event& event) {
    add(event.x < 0 ? event.node : event.x, event.heads);
  }

  // Whether readersOf reads one of `rows` of the result.
  bool readsAnyRowOf(const NodeSet<W>& rows) const { return intersects(rows_, rows); }

  // The nodes at which `rule` reads a differing pair: the nodes with one, and for A the nodes
  // i with k into i and a differing pair k - u, u an undirected neighbour of i (only its
  // adjacency is read); for B the nodes i with k into i, i into x and a differing pair k - x;
  // for C the nodes i with an undirected neighbour v and a neighbour w, v - w differing.
  // Each set is taken word by word, without temporaries: at the wider widths each would be a
  // copy of hundreds of bytes per pair. The sets read are the result's rows of the nodes v
  // with a differing pair and of their partners u, which have one too (the pairs are kept in
  // both rows), so a change of the result in no such row leaves the readers as they were.
  NodeSet<W> readersOf(Rule rule) const {
    const std::size_t words = wordsInUse(result_);
    NodeSet<W> readers = rows_;
    NodeSet<W> across;
    forEachNode(
        rows_,
        [&](NodeIndex v) {
          for (std::size_t w = 0; w < words; ++w) across.words[w] = 0;
          forEachNode(
              pairs_[row(v)],
              [&](NodeIndex u) {
                uniteWithWords(
                    across,
                    [&](std::size_t w) {
                      return rule == Rule::A   ? undirectedWordAt(result_, u, w)
                             : rule == Rule::B ? result_.headAway[row(u)].words[w]
                                               : result_.adjacent[row(u)].words[w];
                    },
                    words);
              },
              words);
          uniteWithWords(
              readers,
              [&](std::size_t w) {
                return across.words[w] & (rule == Rule::A   ? result_.headAway[row(v)].words[w]
                                          : rule == Rule::B ? result_.headAt[row(v)].words[w]
                                                            : undirectedWordAt(result_, v, w));
              },
              words);
        },
        words);
    return readers;
  }

 private:
  const MaskGraph<W>& result_;
  NodeSets<W>& pairs_;
  NodeSet<W> rows_;  // the nodes with a differing pair
};

template <typename Event>
bool sameEvent(const Event& a, const Event& b) {
  return a.heads == b.heads && a.x == b.x;
}

// The propagation for a candidate made from the live graph by a local change, following the
// live graph's trace. At a node where the rule reads no differing pair, the candidate's result
// makes exactly the changes that the trace shows for the live graph; elsewhere the rule is
// applied, and when its changes differ from the traced ones, the pairs that either touched
// join the differing ones. Once the two loops part (one runs a sweep the other does not), the
// plain propagation takes over.
template <std::size_t W>
bool followTrace(Writer<W>& writer, const EssentialGraphTrace<W>& live,
                 DifferingPairs<W>& differing) {
  using Event = typename EssentialGraphTrace<W>::Event;
  if (writer.complete()) return true;
  const std::vector<Event>& traced = live.events;
  std::vector<Event>& made = writer.trace()->events;
  Rule rule = Rule::A;
  Rule liveRule = Rule::A;
  bool iterationChanged = false;
  bool liveIterationChanged = false;
  std::size_t next = 0;
  for (std::int32_t sweep = 0; rule != Rule::End; ++sweep) {
    if (rule != liveRule) return Propagation<W>(writer).run(rule, iterationChanged, sweep);
    bool changed = false;
    const auto sweepAt = static_cast<std::size_t>(sweep);
    const NodeSet<W> tracedNodes =
        sweepAt < live.changedNodes.size() ? live.changedNodes[sweepAt] : NodeSet<W>{};
    // Only the nodes with a traced change, or whose rule reads a differing pair, are visited: at
    // every other node the rule changes nothing in either construction.
    NodeSet<W> readers = differing.readersOf(rule);
    NodeSet<W> visited = tracedNodes | readers;
    const auto readersChanged = [&] {
      readers = differing.readersOf(rule);
      visited = tracedNodes | readers;
    };
    for (NodeIndex i = 0;; ++i) {
      i = nextNode(visited, i);
      if (i == NO_NODE) break;
      const std::size_t first = next;
      if (contains(tracedNodes, i))
        while (next < traced.size() && traced[next].sweep == sweep && traced[next].node == i)
          ++next;
      Growth growth = Growth::Unchanged;
      bool readersStale = false;
      if (!contains(readers, i)) {
        for (std::size_t e = first; e < next && !isFinal(growth); ++e)
          growth = writer.repeat(traced[e]);
      } else {
        const std::size_t firstMade = made.size();
        growth = applyRule(rule, writer, sweep, i);
        if (isFinal(growth)) return growth == Growth::Complete;
        bool same = made.size() - firstMade == next - first;
        for (std::size_t e = 0; same && e < next - first; ++e)
          same = sameEvent(made[firstMade + e], traced[first + e]);
        if (!same) {
          for (std::size_t e = firstMade; e < made.size(); ++e) differing.add(made[e]);
          for (std::size_t e = first; e < next; ++e) differing.add(traced[e]);
          readersStale = true;
        }
      }
      if (isFinal(growth)) return growth == Growth::Complete;
      if (growth == Growth::Changed) {
        changed = true;
        readersStale = differing.readsAnyRowOf(writer.takeTouched()) || readersStale;
      }
      if (readersStale) readersChanged();
    }
    rule = nextRule(rule, changed, iterationChanged);
    if (liveRule != Rule::End)
      liveRule = nextRule(liveRule, !isEmpty(tracedNodes), liveIterationChanged);
  }
  return true;
}

}  // namespace

// The orientation only ever adds an arrowhead that makes no new unshielded collider, so the
// oriented copy has exactly the candidate's unshielded colliders; and the essential graph reads
// its input only through the skeleton and those colliders. The essential graph of the oriented
// copy is therefore that of the candidate itself, whichever orientation is found, so the
// comparison can be made before the orientation, on the candidate.
template <std::size_t W>
bool equalsItsEssentialGraph(const MaskGraph<W>& candidate, RebuildScratch<W>& scratch) {
  MaskGraph<W>& rebuilt = scratch.rebuilt;
  scratch.rebuiltStale = firstNodes<W>(candidate.nodes());
  putColliderArrowheads(candidate, rebuilt);
  Writer<W> writer(rebuilt, candidate, -1, nullptr);
  if (!Propagation<W>(writer).run(Rule::A, false, 0)) return false;
  return rebuilt.headAt == candidate.headAt;
}

// The same for a candidate made from the live graph by `change`, which the caller has found
// closed (no rule adds anything at the ends of the changed pairs nor across them): the collider
// step redone only at the nodes where it can differ from the live graph's, and the propagation
// following the live graph's trace. The candidate's trace goes to `trace`.
template <std::size_t W>
bool equalsItsEssentialGraph(const MaskGraph<W>& candidate, const LocalChange<W>& change,
                             const EssentialGraphTrace<W>& live, EssentialGraphTrace<W>& trace,
                             RebuildScratch<W>& scratch) {
  // Only the rows that may have changed since the last call are rewritten: the rebuilt
  // graph's rows written then and the rows of the changed pairs' ends, whose adjacencies the
  // candidate changes. The live graph itself changes only by an accepted candidate, in rows
  // that its call wrote.
  MaskGraph<W>& rebuilt = scratch.rebuilt;
  NodeSet<W> ends = change.partners;
  insertNode(ends, change.centre);
  forEachNode(scratch.rebuiltStale | ends, [&](NodeIndex a) {
    rebuilt.adjacent[row(a)] = candidate.adjacent[row(a)];
    rebuilt.headAt[row(a)] = live.colliderHeadAt[row(a)];
    rebuilt.headAway[row(a)] = live.colliderHeadAway[row(a)];
  });
  // The arrowheads into a node change only at the ends of the changed pairs, and an adjacency
  // only between the ends, which matters at the nodes both ends point into.
  NodeSet<W> redone = nodeBit<W>(change.centre);
  if (!change.onlyArrowheadsAtCentre) {
    NodeSet<W> intoBoth;
    forEachNode(change.partners, [&](NodeIndex b) { intoBoth |= candidate.headAway[row(b)]; });
    redone |= change.partners | (intoBoth & candidate.headAway[row(change.centre)]);
  }
  DifferingPairs<W> differing(rebuilt, scratch.differingPairs);
  forEachNode(change.partners, [&](NodeIndex b) { differing.add(b, nodeBit<W>(change.centre)); });
  std::int32_t colliderArrowheads = live.colliderArrowheads;
  NodeSet<W> colliderRows;  // the rows that the collider step changed
  forEachNode(redone, [&](NodeIndex i) {
    const NodeSet<W> tails = colliderTails(candidate, i);
    const NodeSet<W> flipped = tails ^ rebuilt.headAt[row(i)];
    if (isEmpty(flipped)) return;
    colliderArrowheads += nodesIn(tails) - nodesIn(rebuilt.headAt[row(i)]);
    rebuilt.headAt[row(i)] = tails;
    forEachNode(flipped, [&](NodeIndex x) { rebuilt.headAway[row(x)] ^= nodeBit<W>(i); });
    differing.add(i, flipped);
    colliderRows |= flipped;
    insertNode(colliderRows, i);
  });
  // The candidate trace's collider step differs from the live one's in the rows that this call
  // changed, and may still differ in those of the last call (the live trace's rows when that
  // candidate was accepted, its own when not).
  forEachNode(scratch.colliderStale | colliderRows, [&](NodeIndex a) {
    trace.colliderHeadAt[row(a)] = rebuilt.headAt[row(a)];
    trace.colliderHeadAway[row(a)] = rebuilt.headAway[row(a)];
  });
  scratch.colliderStale = colliderRows;
  trace.arrowheads = live.arrowheads + change.arrowheadsGained;
  trace.colliderArrowheads = colliderArrowheads;
  trace.events.clear();
  trace.changedNodes.clear();
  Writer<W> writer(rebuilt, candidate, trace.arrowheads - colliderArrowheads, &trace);
  const bool equal = followTrace(writer, live, differing) && writer.complete();
  scratch.rebuiltStale = ends | colliderRows | writer.everTouched();
  return equal;
}

#define MVRCG_INSTANTIATE(W)                                                                       \
  template bool equalsItsEssentialGraph<W>(const MaskGraph<W>&, RebuildScratch<W>&);               \
  template bool equalsItsEssentialGraph<W>(const MaskGraph<W>&, const LocalChange<W>&,             \
                                           const EssentialGraphTrace<W>&, EssentialGraphTrace<W>&, \
                                           RebuildScratch<W>&);
MVRCG_FOR_EACH_MASK_WIDTH(MVRCG_INSTANTIATE)
#undef MVRCG_INSTANTIATE

}  // namespace mvrcg::validity

namespace mvrcg {

using validity::countArrowheads;
using validity::Propagation;
using validity::putColliderArrowheads;
using validity::Rule;
using validity::Writer;

template <std::size_t W>
EssentialGraphTrace<W> essentialGraphTraceOf(const MaskGraph<W>& graph) {
  EssentialGraphTrace<W> trace(graph.nodes());
  MaskGraph<W> result(graph.nodes());
  putColliderArrowheads(graph, result);
  trace.colliderHeadAt = result.headAt;
  trace.colliderHeadAway = result.headAway;
  trace.arrowheads = countArrowheads(graph.headAt);
  trace.colliderArrowheads = countArrowheads(result.headAt);
  Writer<W> writer(result, graph, trace.arrowheads - trace.colliderArrowheads, &trace);
  Propagation<W>(writer).run(Rule::A, false, 0);
  return trace;
}

#define MVRCG_INSTANTIATE(W) \
  template EssentialGraphTrace<W> essentialGraphTraceOf<W>(const MaskGraph<W>&);
MVRCG_FOR_EACH_MASK_WIDTH(MVRCG_INSTANTIATE)
#undef MVRCG_INSTANTIATE

}  // namespace mvrcg

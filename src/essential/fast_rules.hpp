#pragma once

// The rule engine of the mask-form validity test: the collider step, the rules A, B and C at one
// node, and the propagation loop that applies them sweep after sweep, writing through a Writer
// that checks each change against a bound and can keep a trace. The comparison with the
// essential graph and the construction of traces run on it.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "essential/fast_validity_types.hpp"

namespace mvrcg::validity {

// The collider step at node i: every x into i that forms an unshielded collider
// x *-> i <-* y with some other y into i. It reads only the input, so the nodes can be taken
// in any order.
template <std::size_t W>
inline NodeSet<W> colliderTails(const MaskGraph<W>& input, NodeIndex i) {
  const NodeSet<W>& into = input.headAt[row(i)];
  NodeSet<W> tails;
  if (atMostOneNode(into)) return tails;
  const std::size_t words = wordsInUse(input);
  // x itself is among the nodes into i that are not its neighbours.
  forEachNode(
      into,
      [&](NodeIndex x) {
        const NodeSet<W>& neighbours = input.adjacent[row(x)];
        if (!atMostOneNodeOfWords<W>(
                [&](std::size_t w) { return into.words[w] & ~neighbours.words[w]; }, words))
          insertNode(tails, x);
      },
      words);
  return tails;
}

// The skeleton of the input with the arrowheads of the collider step.
template <std::size_t W>
void putColliderArrowheads(const MaskGraph<W>& input, MaskGraph<W>& result) {
  const NodeIndex n = input.nodes();
  for (NodeIndex a = 0; a < n; ++a) {
    result.adjacent[row(a)] = input.adjacent[row(a)];
    result.headAt[row(a)] = NodeSet<W>{};
    result.headAway[row(a)] = NodeSet<W>{};
  }
  for (NodeIndex i = 0; i < n; ++i) {
    const NodeSet<W> tails = colliderTails(input, i);
    result.headAt[row(i)] = tails;
    forEachNode(tails, [&](NodeIndex x) { insertNode(result.headAway[row(x)], i); });
  }
}

// The three rules at one node i, as a sweep meets it. Within one node the changes that a rule
// makes touch no bit that a later test of the same node reads, so the node's changes can be
// found before any of them is made; and the sets that the matrix routine lists at the start
// of node i are read from the graph as it then is.

// What rules A and B need to know of the nodes k into i, found in one pass over them: the
// nodes adjacent to every k, and the nodes with a tail end on an edge to some k.
template <std::size_t W>
struct IntoNode {
  NodeSet<W> commonNeighbours = allNodes<W>();
  NodeSet<W> tailEnds;
};

template <std::size_t W>
inline IntoNode<W> intoNode(const MaskGraph<W>& graph, NodeIndex i) {
  IntoNode<W> summary;
  const std::size_t words = wordsInUse(graph);
  forEachNode(
      graph.headAt[row(i)],
      [&](NodeIndex k) {
        summary.commonNeighbours &= graph.adjacent[row(k)];
        uniteWithWords(
            summary.tailEnds,
            [&](std::size_t w) {
              return graph.adjacent[row(k)].words[w] & ~graph.headAway[row(k)].words[w];
            },
            words);
      },
      words);
  return summary;
}

// Rule A: k into i, i - u, k not adjacent to u give i -> u: the u outside the common
// neighbours of all k.
template <std::size_t W>
inline NodeSet<W> ruleAHeads(const MaskGraph<W>& graph, NodeIndex i, const IntoNode<W>& into) {
  if (isEmpty(graph.headAt[row(i)])) return NodeSet<W>{};
  return undirectedAt(graph, i) & ~into.commonNeighbours;
}
template <std::size_t W>
inline NodeSet<W> ruleAHeads(const MaskGraph<W>& graph, NodeIndex i) {
  if (isEmpty(graph.headAt[row(i)]) ||
      noNodeInWords<W>([&](std::size_t w) { return undirectedWordAt(graph, i, w); },
                       wordsInUse(graph)))
    return NodeSet<W>{};
  return ruleAHeads(graph, i, intoNode(graph, i));
}

// Rule B: k into i, i into x, k adjacent to x with a tail end at x give an arrowhead at x on
// k - x. The nodes x that gain one: those i points into that have a tail end on an edge to
// some k into i. Adding one changes no bit that decides another x.
template <std::size_t W>
inline NodeSet<W> ruleBTargets(const MaskGraph<W>& graph, NodeIndex i, const IntoNode<W>& into) {
  return graph.headAway[row(i)] & into.tailEnds;
}
template <std::size_t W>
inline NodeSet<W> ruleBTargets(const MaskGraph<W>& graph, NodeIndex i) {
  if (isEmpty(graph.headAt[row(i)]) || isEmpty(graph.headAway[row(i)])) return NodeSet<W>{};
  return ruleBTargets(graph, i, intoNode(graph, i));
}

// The k whose edge to x rule B gives the arrowhead at x: only the first one, so that each x
// changes at most once in a sweep.
template <std::size_t W>
inline NodeIndex ruleBTail(const MaskGraph<W>& graph, NodeIndex i, NodeIndex x) {
  return lowestNode(graph.headAt[row(i)] & graph.adjacent[row(x)] & ~graph.headAt[row(x)]);
}

// Whether at most one of `nodes` points into y (`intoY`, the arrowheads at y) without being
// adjacent to x: rule C's test of a pair x, z, word by word, without a temporary set.
template <std::size_t W>
[[gnu::always_inline]] inline bool atMostOneIntoNotAdjacent(const MaskGraph<W>& graph,
                                                            const NodeSet<W>& nodes,
                                                            const NodeSet<W>& intoY, NodeIndex x) {
  const NodeSet<W>& adjacentX = graph.adjacent[row(x)];
  return atMostOneNodeOfWords<W>(
      [&](std::size_t w) { return nodes.words[w] & intoY.words[w] & ~adjacentX.words[w]; },
      wordsInUse(graph));
}

// Rule C: x - i - y, x into y, and some neighbour z of i other than x into y and not adjacent
// to x give i -> y. Orienting i -> y adds only bit i to the arrowheads at y, which no test of
// node i reads, so the undirected set of i stays as taken.
template <std::size_t W>
inline NodeSet<W> ruleCHeads(const MaskGraph<W>& graph, NodeIndex i) {
  const NodeSet<W> undirected = undirectedAt(graph, i);
  NodeSet<W> heads;
  if (atMostOneNode(undirected)) return heads;
  const NodeSet<W>& neighbours = graph.adjacent[row(i)];
  const std::size_t words = wordsInUse(graph);
  forEachNode(
      undirected,
      [&](NodeIndex y) {
        const NodeSet<W>& intoY = graph.headAt[row(y)];
        // x itself is a neighbour of i into y and not its own neighbour.
        const bool found = anyNode(
            undirected & intoY,
            [&](NodeIndex x) { return !atMostOneIntoNotAdjacent(graph, neighbours, intoY, x); },
            words);
        if (found) insertNode(heads, y);
      },
      words);
  return heads;
}

// The sweeps of the propagation loop come in the matrix routine's order: A, then B; then A
// again if either changed anything in this iteration, otherwise C; after C, A again if it
// changed anything, otherwise the end.
enum class Rule { A, B, C, End };

inline Rule nextRule(Rule rule, bool changed, bool& iterationChanged) {
  switch (rule) {
    case Rule::A:
      iterationChanged = changed;
      return Rule::B;
    case Rule::B:
      return changed || iterationChanged ? Rule::A : Rule::C;
    default:
      return changed ? Rule::A : Rule::End;
  }
}

// Whether the rows of the result, besides the adjacencies, that a rule reads at node i meet
// `dirty`: row i, and for B the rows of the nodes i points into, for C those of i's
// undirected neighbours.
template <std::size_t W>
inline bool readsRows(Rule rule, const MaskGraph<W>& result, NodeIndex i, const NodeSet<W>& dirty) {
  if (contains(dirty, i)) return true;
  if (rule == Rule::B) return intersects(dirty, result.headAway[row(i)]);
  if (rule == Rule::C) return intersects(dirty, undirectedAt(result, i));
  return false;
}

// What a change, or a whole sweep, did to the result. Complete: the result now holds every
// arrowhead of a closed bound.
enum class Growth { Unchanged, Changed, Complete, OutOfBound };

inline bool isFinal(Growth growth) {
  return growth == Growth::Complete || growth == Growth::OutOfBound;
}

// Where the changes of the propagation go: the result, checked against the bound, counted
// towards a closed bound, and written down in a trace when one is kept.
//
// The result only ever gains arrowheads, so one outside the bound stays to the end and the
// construction can stop there. When the bound is closed (no rule, applied to the bound itself,
// adds anything at any node), it can also stop once the result holds every arrowhead of the
// bound: from there on every test is made on the bound and adds nothing, so the loop would end
// with the result equal to the bound.
template <std::size_t W>
class Writer {
 public:
  using Event = typename EssentialGraphTrace<W>::Event;

  // `missing`: the arrowheads of a closed bound that the result lacks, or a negative number
  // when the bound is not closed.
  Writer(MaskGraph<W>& result, const MaskGraph<W>& bound, std::int32_t missing,
         EssentialGraphTrace<W>* trace)
      : result_(result), bound_(bound), missing_(missing), trace_(trace) {}

  MaskGraph<W>& result() { return result_; }
  bool complete() const { return missing_ == 0; }
  EssentialGraphTrace<W>* trace() { return trace_; }

  // The rows changed since the last call.
  NodeSet<W> takeTouched() { return std::exchange(touched_, NodeSet<W>{}); }
  // Every row changed through the writer.
  const NodeSet<W>& everTouched() const { return everTouched_; }

  // Node i, at its turn in the sweep numbered `sweep`, orients i -> u for every u of `heads`,
  // all of them undirected neighbours of i.
  Growth orient(std::int32_t sweep, NodeIndex i, const NodeSet<W>& heads) {
    if (isEmpty(heads)) return Growth::Unchanged;
    const NodeSet<W>& boundAway = bound_.headAway[row(i)];
    if (!noNodeInWords<W>([&](std::size_t w) { return heads.words[w] & ~boundAway.words[w]; },
                          wordsInUse(result_)))
      return Growth::OutOfBound;
    result_.headAway[row(i)] |= heads;
    forEachNode(heads, [&](NodeIndex u) { insertNode(result_.headAt[row(u)], i); });
    NodeSet<W> rows = heads;
    insertNode(rows, i);
    return record({heads, sweep, i, -1}, rows, nodesIn(heads));
  }

  // Node i, at its turn, puts an arrowhead at x on the edge k - x.
  Growth addArrowhead(std::int32_t sweep, NodeIndex i, NodeIndex x, NodeIndex k) {
    if (!contains(bound_.headAt[row(x)], k)) return Growth::OutOfBound;
    addArrowheadAt(result_, x, k);
    NodeSet<W> rows = nodeBit<W>(x);
    insertNode(rows, k);
    return record({nodeBit<W>(k), sweep, i, x}, rows, 1);
  }

  // The same change as a traced one.
  Growth repeat(const Event& event) {
    if (event.x < 0) return orient(event.sweep, event.node, event.heads);
    return addArrowhead(event.sweep, event.node, event.x, lowestNode(event.heads));
  }

 private:
  Growth record(const Event& event, const NodeSet<W>& rows, std::int32_t added) {
    touched_ |= rows;
    everTouched_ |= rows;
    if (trace_ != nullptr) {
      trace_->events.push_back(event);
      const auto sweep = static_cast<std::size_t>(event.sweep);
      if (trace_->changedNodes.size() <= sweep) trace_->changedNodes.resize(sweep + 1);
      insertNode(trace_->changedNodes[sweep], event.node);
    }
    if (missing_ < 0) return Growth::Changed;
    missing_ -= added;
    return missing_ == 0 ? Growth::Complete : Growth::Changed;
  }

  MaskGraph<W>& result_;
  const MaskGraph<W>& bound_;
  std::int32_t missing_;
  EssentialGraphTrace<W>* trace_;
  NodeSet<W> touched_;
  NodeSet<W> everTouched_;
};

// A rule's changes at node i, through the writer; for B one arrowhead per target x, stopping
// at the first change that completes or leaves the bound.
template <std::size_t W>
Growth applyRule(Rule rule, Writer<W>& writer, std::int32_t sweep, NodeIndex i) {
  const MaskGraph<W>& result = writer.result();
  if (rule == Rule::A) return writer.orient(sweep, i, ruleAHeads(result, i));
  if (rule == Rule::C) return writer.orient(sweep, i, ruleCHeads(result, i));
  Growth growth = Growth::Unchanged;
  anyNode(ruleBTargets(result, i), [&](NodeIndex x) {
    growth = writer.addArrowhead(sweep, i, x, ruleBTail(result, i, x));
    return isFinal(growth);
  });
  return growth;
}

// The propagation loop over the result, one sweep after another from a given one on. Each
// sweep takes the nodes in ascending order, so that a change is seen by every later node.
//
// A rule at node i reads only the rows of readsRows besides the adjacencies, so when none of
// them has changed since the rule last ran at i, it finds again what it found then: nothing,
// or what it then added (which changed a row it reads). Such nodes are passed over, and a sweep
// costs little more than the nodes whose surroundings changed.
template <std::size_t W>
class Propagation {
 public:
  explicit Propagation(Writer<W>& writer) : writer_(writer) {}

  // Runs from the sweep of `rule` on, numbered `sweep`, where `iterationChanged` tells whether
  // A changed anything earlier in the iteration. False when an arrowhead outside the bound
  // appeared.
  bool run(Rule rule, bool iterationChanged, std::int32_t sweep) {
    if (writer_.complete()) return true;
    for (; rule != Rule::End; ++sweep) {
      const Growth growth = runSweep(rule, sweep);
      if (isFinal(growth)) return growth == Growth::Complete;
      rule = nextRule(rule, growth == Growth::Changed, iterationChanged);
    }
    return true;
  }

 private:
  Growth runSweep(Rule rule, std::int32_t sweep) {
    NodeSet<W>& since = changedSince_[static_cast<std::size_t>(rule)];
    NodeSet<W> dirty = since;
    since = NodeSet<W>{};
    writer_.takeTouched();
    Growth sweepGrowth = Growth::Unchanged;
    const NodeIndex n = writer_.result().nodes();
    for (NodeIndex i = 0; i < n; ++i) {
      if (!readsRows(rule, writer_.result(), i, dirty)) continue;
      const Growth growth = applyRule(rule, writer_, sweep, i);
      if (isFinal(growth)) return growth;
      if (growth == Growth::Unchanged) continue;
      const NodeSet<W> rows = writer_.takeTouched();
      dirty |= rows;
      for (NodeSet<W>& other : changedSince_) other |= rows;
      sweepGrowth = growth;
    }
    return sweepGrowth;
  }

  Writer<W>& writer_;
  // For rules A, B and C: the rows changed since that rule's sweep last began; all at first.
  NodeSet<W> changedSince_[3] = {allNodes<W>(), allNodes<W>(), allNodes<W>()};
};

template <std::size_t W>
std::int32_t countArrowheads(const NodeSets<W>& headAt) {
  std::int32_t count = 0;
  for (const NodeSet<W>& arrowheads : headAt) count += nodesIn(arrowheads);
  return count;
}

}  // namespace mvrcg::validity

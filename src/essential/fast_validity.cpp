#include "essential/fast_validity.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace mvrcg {

namespace {

inline std::size_t row(NodeIndex v) { return static_cast<std::size_t>(v); }

// Arrowheads everywhere, so that an essential graph grows without a bound.
template <std::size_t W>
MaskGraph<W> noBound(NodeIndex n) {
  MaskGraph<W> all(n);
  std::fill(all.headAt.begin(), all.headAt.end(), allNodes<W>());
  std::fill(all.headAway.begin(), all.headAway.end(), allNodes<W>());
  return all;
}

// The collider step at node i: every x into i that forms an unshielded collider
// x *-> i <-* y with some other y into i. It reads only the input, so the nodes can be taken
// in any order.
template <std::size_t W>
inline NodeSet<W> colliderTails(const MaskGraph<W>& input, NodeIndex i) {
  const NodeSet<W>& into = input.headAt[row(i)];
  NodeSet<W> tails;
  if (atMostOneNode(into)) return tails;
  // x itself is among the nodes into i that are not its neighbours.
  forEachNode(into, [&](NodeIndex x) {
    if (!atMostOneNode(into & ~input.adjacent[row(x)])) insertNode(tails, x);
  });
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
  forEachNode(graph.headAt[row(i)], [&](NodeIndex k) {
    summary.commonNeighbours &= graph.adjacent[row(k)];
    summary.tailEnds |= graph.adjacent[row(k)] & ~graph.headAway[row(k)];
  });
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
  return isEmpty(graph.headAt[row(i)]) ? NodeSet<W>{} : ruleAHeads(graph, i, intoNode(graph, i));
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

// Rule C: x - i - y, x into y, and some neighbour z of i other than x into y and not adjacent
// to x give i -> y. Orienting i -> y adds only bit i to the arrowheads at y, which no test of
// node i reads, so the undirected set of i stays as taken.
template <std::size_t W>
inline NodeSet<W> ruleCHeads(const MaskGraph<W>& graph, NodeIndex i) {
  const NodeSet<W> undirected = undirectedAt(graph, i);
  NodeSet<W> heads;
  if (atMostOneNode(undirected)) return heads;
  const NodeSet<W>& neighbours = graph.adjacent[row(i)];
  forEachNode(undirected, [&](NodeIndex y) {
    const NodeSet<W>& intoY = graph.headAt[row(y)];
    // x itself is a neighbour of i into y and not its own neighbour.
    const bool found = anyNode(undirected & intoY, [&](NodeIndex x) {
      return !atMostOneNode(neighbours & intoY & ~graph.adjacent[row(x)]);
    });
    if (found) insertNode(heads, y);
  });
  return heads;
}

// The sweeps of the propagation loop come in the matrix routine's order: A, then B; then A
// again if either changed anything in this iteration, otherwise C; after C, A again if it
// changed anything, otherwise the end.
enum class Rule { A, B, C, End };

Rule nextRule(Rule rule, bool changed, bool& iterationChanged) {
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

bool isFinal(Growth growth) { return growth == Growth::Complete || growth == Growth::OutOfBound; }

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
    if (!isEmpty(heads & ~bound_.headAway[row(i)])) return Growth::OutOfBound;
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

// The pairs of the result that may differ between the candidate's construction and the live
// graph's at the same point: for each node, the other ends of such pairs. The rows are the
// workspace's, empty at the start and emptied again at the end.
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

  // The nodes at which `rule` reads a differing pair: the nodes with one, and for A the nodes
  // i with k into i and a differing pair k - u, u an undirected neighbour of i (only its
  // adjacency is read); for B the nodes i with k into i, i into x and a differing pair k - x;
  // for C the nodes i with an undirected neighbour v and a neighbour w, v - w differing.
  NodeSet<W> readersOf(Rule rule) const {
    NodeSet<W> readers = rows_;
    forEachNode(rows_, [&](NodeIndex v) {
      NodeSet<W> across;
      forEachNode(pairs_[row(v)], [&](NodeIndex w) {
        across |= rule == Rule::A   ? undirectedAt(result_, w)
                  : rule == Rule::B ? result_.headAway[row(w)]
                                    : result_.adjacent[row(w)];
      });
      readers |= across & (rule == Rule::A   ? result_.headAway[row(v)]
                           : rule == Rule::B ? result_.headAt[row(v)]
                                             : undirectedAt(result_, v));
    });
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
bool followTrace(Writer<W>& writer, const EssentialGraphTrace<W>& live, DifferingPairs<W>& differing) {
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
    const NodeSet<W> tracedNodes = sweepAt < live.changedNodes.size() ? live.changedNodes[sweepAt] : NodeSet<W>{};
    // Only the nodes with a traced change, or whose rule reads a differing pair, are visited: at
    // every other node the rule changes nothing in either construction.
    NodeSet<W> readers = differing.readersOf(rule);
    for (NodeIndex i = 0;; ++i) {
      i = nextNode(tracedNodes | readers, i);
      if (i == NO_NODE) break;
      const std::size_t first = next;
      if (contains(tracedNodes, i))
        while (next < traced.size() && traced[next].sweep == sweep && traced[next].node == i) ++next;
      Growth growth = Growth::Unchanged;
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
          readers = differing.readersOf(rule);
        }
      }
      if (isFinal(growth)) return growth == Growth::Complete;
      if (growth == Growth::Changed) {
        changed = true;
        readers = differing.readersOf(rule);
      }
    }
    rule = nextRule(rule, changed, iterationChanged);
    if (liveRule != Rule::End) liveRule = nextRule(liveRule, !isEmpty(tracedNodes), liveIterationChanged);
  }
  return true;
}

template <std::size_t W>
std::int32_t countArrowheads(const NodeSets<W>& headAt) {
  std::int32_t count = 0;
  for (const NodeSet<W>& arrowheads : headAt) count += nodesIn(arrowheads);
  return count;
}

// The orientation only ever adds an arrowhead that makes no new unshielded collider, so the
// oriented copy has exactly the candidate's unshielded colliders; and the essential graph reads
// its input only through the skeleton and those colliders. The essential graph of the oriented
// copy is therefore that of the candidate itself, whichever orientation is found, so the
// comparison can be made before the orientation, on the candidate.
template <std::size_t W>
bool equalsItsEssentialGraph(const MaskGraph<W>& candidate, ValidityWorkspace<W>& workspace) {
  MaskGraph<W>& rebuilt = workspace.rebuilt;
  workspace.rebuiltStale = firstNodes<W>(candidate.nodes());
  putColliderArrowheads(candidate, rebuilt);
  Writer<W> writer(rebuilt, candidate, -1, nullptr);
  if (!Propagation<W>(writer).run(Rule::A, false, 0)) return false;
  return rebuilt.headAt == candidate.headAt;
}

// The same for a candidate made from the live graph by `change`, which the caller has found
// closed: the collider step redone only at the nodes where it can differ from the live graph's,
// and the propagation following the live graph's trace. The candidate's trace goes to `trace`.
template <std::size_t W>
bool equalsItsEssentialGraph(const MaskGraph<W>& candidate, const LocalChange<W>& change,
                             const EssentialGraphTrace<W>& live, EssentialGraphTrace<W>& trace,
                             ValidityWorkspace<W>& workspace) {
  // Only the rows that may have changed since the last call are rewritten: the rebuilt
  // graph's rows written then and the rows of the changed pairs' ends, whose adjacencies the
  // candidate changes. The live graph itself changes only by an accepted candidate, in rows
  // that its call wrote.
  MaskGraph<W>& rebuilt = workspace.rebuilt;
  NodeSet<W> ends = change.partners;
  insertNode(ends, change.centre);
  forEachNode(workspace.rebuiltStale | ends, [&](NodeIndex a) {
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
  DifferingPairs<W> differing(rebuilt, workspace.differingPairs);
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
  forEachNode(workspace.colliderStale | colliderRows, [&](NodeIndex a) {
    trace.colliderHeadAt[row(a)] = rebuilt.headAt[row(a)];
    trace.colliderHeadAway[row(a)] = rebuilt.headAway[row(a)];
  });
  workspace.colliderStale = colliderRows;
  trace.arrowheads = live.arrowheads + change.arrowheadsGained;
  trace.colliderArrowheads = colliderArrowheads;
  trace.events.clear();
  trace.changedNodes.clear();
  Writer<W> writer(rebuilt, candidate, trace.arrowheads - colliderArrowheads, &trace);
  const bool equal = followTrace(writer, live, differing) && writer.complete();
  workspace.rebuiltStale = ends | colliderRows | writer.everTouched();
  return equal;
}

// The nodes reached from `start` by following, again and again, the nodes that `next` gives.
template <std::size_t W, typename Next>
inline NodeSet<W> reachedFrom(const NodeSet<W>& start, Next next) {
  NodeSet<W> reached = start;
  NodeSet<W> frontier = start;
  while (!isEmpty(frontier)) {
    NodeSet<W> found;
    forEachNode(frontier, [&](NodeIndex v) { found |= next(v); });
    frontier = found & ~reached;
    reached |= found;
  }
  return reached;
}

// The nodes joined to `node` by paths of undirected and bidirected edges: its chain component.
template <std::size_t W>
NodeSet<W> chainComponentOf(const MaskGraph<W>& graph, NodeIndex node) {
  return reachedFrom(nodeBit<W>(node), [&](NodeIndex v) { return undirectedOrBidirectedAt(graph, v); });
}

// A semi-directed cycle exists exactly when some directed edge leads from a chain component
// (nodes joined by undirected and bidirected edges) into itself, or the directed edges between
// components close a cycle; a depth-first search over the components finds either.
template <std::size_t W>
bool hasSemidirectedCycleIn(const MaskGraph<W>& graph, ValidityWorkspace<W>& workspace) {
  NodeSets<W>& components = workspace.components;
  NodeSets<W>& leaving = workspace.leaving;
  std::vector<NodeIndex>& componentOf = workspace.componentOf;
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
  std::vector<NodeIndex>& path = workspace.path;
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
// from the heads of the directed edges leaving its chain component.
template <std::size_t W>
bool hasSemidirectedCycleThrough(const MaskGraph<W>& graph, NodeIndex node) {
  NodeSet<W> leaving;
  forEachNode(chainComponentOf(graph, node), [&](NodeIndex v) { leaving |= directedFrom(graph, v); });
  const NodeSet<W> reached = reachedFrom(leaving, [&](NodeIndex v) {
    return undirectedOrBidirectedAt(graph, v) | directedFrom(graph, v);
  });
  return contains(reached, node);
}

// Whether `block`, all of whose members are in `unplaced`, can come last among the unplaced
// nodes of its component: every other arrowhead at a member s, old or new, comes from a
// neighbour of each y whose edge y - s is turned into s.
template <std::size_t W>
bool canComeLastAmong(const MaskGraph<W>& graph, const NodeSet<W>& block, const NodeSet<W>& unplaced) {
  return !anyNode(block, [&](NodeIndex s) {
    const NodeSet<W> turned = undirectedAt(graph, s) & unplaced;
    const NodeSet<W> arrowheads = graph.headAt[row(s)] | turned;
    // y itself is always among the arrowheads and never its own neighbour.
    return anyNode(turned, [&](NodeIndex y) { return !atMostOneNode(arrowheads & ~graph.adjacent[row(y)]); });
  });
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
// are tested again. The step at which each member's block is placed goes to the workspace's
// candidatePlacedAt.
template <std::size_t W>
bool orientsComponent(const MaskGraph<W>& graph, const NodeSet<W>& component,
                      ValidityWorkspace<W>& workspace) {
  NodeSets<W>& blocks = workspace.components;
  std::vector<NodeIndex>& blockOf = workspace.componentOf;
  NodeIndex count = 0;
  for (NodeSet<W> unassigned = component; !isEmpty(unassigned);) {
    const NodeSet<W> block = reachedFrom(nodeBit<W>(lowestNode(unassigned)),
                                         [&](NodeIndex v) { return bidirectedAt(graph, v); });
    // An undirected edge inside a block closes a cycle with the block's bidirected path,
    // whichever way it points.
    const bool closesCycle = anyNode(block, [&](NodeIndex v) {
      blockOf[row(v)] = count;
      return intersects(undirectedAt(graph, v), block);
    });
    if (closesCycle) return false;
    blocks[row(count++)] = block;
    unassigned &= ~block;
  }

  NodeSet<W> unplaced = component;
  const auto canComeLast = [&](NodeIndex block) { return canComeLastAmong(graph, blocks[row(block)], unplaced); };
  std::vector<NodeIndex>& able = workspace.path;
  able.clear();
  NodeSet<W> found;  // the blocks put on the list, placed or not
  for (NodeIndex block = 0; block < count; ++block) {
    if (!canComeLast(block)) continue;
    able.push_back(block);
    insertNode(found, block);
  }
  for (NodeIndex placed = 0; placed < count; ++placed) {
    if (able.empty()) return false;
    const NodeIndex last = able.back();
    able.pop_back();
    unplaced &= ~blocks[row(last)];
    forEachNode(blocks[row(last)], [&](NodeIndex s) { workspace.candidatePlacedAt[row(s)] = placed; });
    NodeSet<W> near;
    forEachNode(blocks[row(last)], [&](NodeIndex s) { near |= undirectedAt(graph, s) & unplaced; });
    forEachNode(near, [&](NodeIndex t) {
      const NodeIndex block = blockOf[row(t)];
      if (contains(found, block) || !canComeLast(block)) return;
      able.push_back(block);
      insertNode(found, block);
    });
  }
  return true;
}

// Whether a graph without a semi-directed cycle orients every chain component that holds one of
// `nodes` and an undirected edge.
template <std::size_t W>
bool orientsComponentsOf(const MaskGraph<W>& graph, const NodeSet<W>& nodes, ValidityWorkspace<W>& workspace) {
  NodeSet<W> withUndirected;
  forEachNode(nodes, [&](NodeIndex v) {
    if (!isEmpty(undirectedAt(graph, v))) insertNode(withUndirected, v);
  });
  while (!isEmpty(withUndirected)) {
    const NodeSet<W> component = chainComponentOf(graph, lowestNode(withUndirected));
    if (!orientsComponent(graph, component, workspace)) return false;
    withUndirected &= ~component;
  }
  return true;
}

// Check builds confirm every replayed order by the full elimination, which is complete: the
// replay shows an orientation only where one exists, and no real chain has been seen to need the
// retest of its blocks, so only this check would notice a flaw in which blocks it retests. The
// elimination's steps go to candidatePlacedAt, which only eliminated components take over.
template <std::size_t W>
void expectEliminationOrients([[maybe_unused]] const MaskGraph<W>& graph,
                              [[maybe_unused]] const NodeSet<W>& component,
                              [[maybe_unused]] ValidityWorkspace<W>& workspace) {
#ifdef MVRCG_CHECKS
  if (!orientsComponent(graph, component, workspace)) {
    std::fprintf(stderr, "orientation: the live order was replayed where no orientation exists\n");
    std::abort();
  }
#endif
}

// Whether the live graph's order of the blocks of `component`, all of whose nodes have a step
// in `placedAt`, still orients it in a candidate that keeps the live graph's components and
// blocks. A block whose test reads no changed pair tests as it did in the live graph, among the
// same unplaced nodes, and was able then; so only the blocks that hold one of `readers` are
// tested again.
template <std::size_t W>
bool keepsLiveOrder(const MaskGraph<W>& graph, const NodeSet<W>& component, const NodeSet<W>& readers,
                    const std::vector<NodeIndex>& placedAt) {
  NodeSet<W> tested;
  return !anyNode(component & readers, [&](NodeIndex v) {
    if (contains(tested, v)) return false;
    const NodeIndex step = placedAt[row(v)];
    NodeSet<W> block;
    NodeSet<W> unplaced;
    forEachNode(component, [&](NodeIndex u) {
      if (placedAt[row(u)] >= step) insertNode(unplaced, u);
      if (placedAt[row(u)] == step) insertNode(block, u);
    });
    tested |= block;
    return !canComeLastAmong(graph, block, unplaced);
  });
}

// orientsComponentsOf for a candidate made from the live graph by `change`, over the components
// of the changed pairs' `ends`. A test at a block reads pairs at its members and pairs between
// two of a member's neighbours, so a block reads a changed pair only when it holds an end or a
// node adjacent to both ends of one. A component whose live order still holds needs no
// elimination; the others are eliminated. When every one orients, the candidate's steps replace
// the live ones (the candidate becomes the live graph), and the steps of the ends' components
// that were not tried are forgotten.
template <std::size_t W>
bool orientsChangedComponents(const MaskGraph<W>& graph, const LocalChange<W>& change, const NodeSet<W>& ends,
                              ValidityWorkspace<W>& workspace) {
  std::vector<NodeIndex>& placedAt = workspace.placedAt;
  NodeSet<W> readers;
  forEachNode(change.partners, [&](NodeIndex b) { readers |= graph.adjacent[row(b)]; });
  readers = (readers & graph.adjacent[row(change.centre)]) | ends;
  NodeSet<W> withUndirected;
  forEachNode(ends, [&](NodeIndex v) {
    if (!isEmpty(undirectedAt(graph, v))) insertNode(withUndirected, v);
  });
  NodeSet<W> tried;
  NodeSet<W> eliminated;
  while (!isEmpty(withUndirected)) {
    const NodeSet<W> component = chainComponentOf(graph, lowestNode(withUndirected));
    const bool known = change.keepsComponents &&
                       !anyNode(component, [&](NodeIndex v) { return placedAt[row(v)] == workspace.NOT_PLACED; });
    if (!known || !keepsLiveOrder(graph, component, readers, placedAt)) {
      if (!orientsComponent(graph, component, workspace)) return false;
      eliminated |= component;
    } else {
      expectEliminationOrients(graph, component, workspace);
    }
    tried |= component;
    withUndirected &= ~component;
  }
  for (NodeSet<W> untried = ends & ~tried; !isEmpty(untried);) {
    const NodeSet<W> component = chainComponentOf(graph, lowestNode(untried));
    forEachNode(component, [&](NodeIndex v) { placedAt[row(v)] = workspace.NOT_PLACED; });
    untried &= ~component;
  }
  forEachNode(eliminated, [&](NodeIndex v) { placedAt[row(v)] = workspace.candidatePlacedAt[row(v)]; });
  return true;
}

// The last stage, for a candidate that passed the cycle test and the comparison: whether it has
// a valid orientation, one of every undirected edge that makes no new unshielded collider and no
// semi-directed cycle. Only the chain components that hold one of `changed` are tried: every
// other component has, row for row, the members, edges and arrowheads of one of the live
// graph's, which orients, being valid. The whole graph passes its every node.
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
bool hasValidOrientation(const MaskGraph<W>& candidate, const NodeSet<W>& changed,
                         ValidityWorkspace<W>& workspace) {
  return orientsComponentsOf(candidate, changed, workspace);
}

}  // namespace

template <std::size_t W>
ValidityWorkspace<W>::ValidityWorkspace(NodeIndex n)
    : rebuilt(n),
      rebuiltStale(firstNodes<W>(n)),
      colliderStale(firstNodes<W>(n)),
      components(row(n)),
      leaving(row(n)),
      componentOf(row(n)),
      differingPairs(row(n)),
      placedAt(row(n), NOT_PLACED),
      candidatePlacedAt(row(n), NOT_PLACED) {}

template <std::size_t W>
bool hasSemidirectedCycle(const MaskGraph<W>& graph) {
  ValidityWorkspace<W> workspace(graph.nodes());
  return hasSemidirectedCycleIn(graph, workspace);
}

template <std::size_t W>
MaskGraph<W> essentialGraphOf(const MaskGraph<W>& graph) {
  MaskGraph<W> result(graph.nodes());
  putColliderArrowheads(graph, result);
  const MaskGraph<W> bound = noBound<W>(graph.nodes());
  Writer<W> writer(result, bound, -1, nullptr);
  Propagation<W>(writer).run(Rule::A, false, 0);
  return result;
}

template <std::size_t W>
bool rulesAddNothingAt(const MaskGraph<W>& graph, const NodeSet<W>& nodes) {
  return !anyNode(nodes, [&](NodeIndex i) {
    const IntoNode<W> into = intoNode(graph, i);
    return !isEmpty(ruleAHeads(graph, i, into)) || !isEmpty(ruleBTargets(graph, i, into)) ||
           !isEmpty(ruleCHeads(graph, i));
  });
}

template <std::size_t W>
bool hasCompleteOrientation(const MaskGraph<W>& graph) {
  ValidityWorkspace<W> workspace(graph.nodes());
  return orientsComponentsOf(graph, firstNodes<W>(graph.nodes()), workspace);
}

template <std::size_t W>
bool isEssentialGraph(const MaskGraph<W>& candidate) {
  ValidityWorkspace<W> workspace(candidate.nodes());
  return !hasSemidirectedCycleIn(candidate, workspace) &&
         equalsItsEssentialGraph(candidate, workspace) &&
         hasValidOrientation(candidate, firstNodes<W>(candidate.nodes()), workspace);
}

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

namespace {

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
bool rulesAddNothingAcross(const MaskGraph<W>& graph, NodeIndex k, NodeIndex u, const NodeSet<W>& common) {
  const bool adjacentEnds = contains(graph.adjacent[row(k)], u);
  const NodeSet<W> kInto = common & graph.headAway[row(k)];
  if (!adjacentEnds && intersects(kInto, undirectedAt(graph, u))) return false;
  if (adjacentEnds && !contains(graph.headAway[row(k)], u) && intersects(kInto, graph.headAt[row(u)]))
    return false;
  const NodeSet<W>& intoU = graph.headAt[row(u)];
  if (contains(intoU, k)) {
    const bool adds = anyNode(common & undirectedAt(graph, u), [&](NodeIndex i) {
      const NodeSet<W>& neighbours = graph.adjacent[row(i)];
      return anyNode(undirectedAt(graph, i) & intoU, [&](NodeIndex x) {
        return !atMostOneNode(neighbours & intoU & ~graph.adjacent[row(x)]);
      });
    });
    if (adds) return false;
  }
  if (!adjacentEnds) {
    const NodeSet<W> intoBoth = graph.headAway[row(k)] & graph.headAway[row(u)];
    if (!isEmpty(intoBoth) &&
        anyNode(common & undirectedAt(graph, k),
                [&](NodeIndex i) { return intersects(undirectedAt(graph, i), intoBoth); }))
      return false;
  }
  return true;
}

}  // namespace

// The live graph is its own essential graph, so no rule adds anything to it anywhere. A rule
// that adds something to the candidate reads a changed pair, so it works at an end of that
// pair or at a node adjacent to both ends; a look at the ends and at the instances that read
// a changed pair at the other nodes rejects most candidates, and when it passes, the
// candidate is closed everywhere. Every semi-directed cycle of the
// candidate uses a changed pair, as the live graph has none, and so passes through the centre;
// removing edges makes none.
template <std::size_t W>
bool isEssentialGraphAfter(const MaskGraph<W>& candidate, const LocalChange<W>& change,
                      const EssentialGraphTrace<W>& liveTrace, EssentialGraphTrace<W>& candidateTrace,
                      ValidityWorkspace<W>& workspace) {
  NodeSet<W> ends = change.partners;
  insertNode(ends, change.centre);
  if (!rulesAddNothingAt(candidate, ends)) return false;
  const NodeIndex x = change.centre;
  const bool addsAcross = anyNode(change.partners, [&](NodeIndex b) {
    const NodeSet<W> common = candidate.adjacent[row(x)] & candidate.adjacent[row(b)] & ~ends;
    return !isEmpty(common) &&
           (!rulesAddNothingAcross(candidate, x, b, common) || !rulesAddNothingAcross(candidate, b, x, common));
  });
  if (addsAcross) return false;
  if (!change.onlyRemovesEdges && hasSemidirectedCycleThrough(candidate, change.centre))
    return false;
  return equalsItsEssentialGraph(candidate, change, liveTrace, candidateTrace, workspace) &&
         orientsChangedComponents(candidate, change, ends, workspace);
}

#define MVRCG_INSTANTIATE(W)                                                                   \
  template struct ValidityWorkspace<W>;                                                        \
  template bool hasSemidirectedCycle<W>(const MaskGraph<W>&);                                  \
  template MaskGraph<W> essentialGraphOf<W>(const MaskGraph<W>&);                              \
  template bool rulesAddNothingAt<W>(const MaskGraph<W>&, const NodeSet<W>&);                  \
  template bool hasCompleteOrientation<W>(const MaskGraph<W>&);                                     \
  template bool isEssentialGraph<W>(const MaskGraph<W>&);                                      \
  template EssentialGraphTrace<W> essentialGraphTraceOf<W>(const MaskGraph<W>&);               \
  template bool isEssentialGraphAfter<W>(const MaskGraph<W>&, const LocalChange<W>&,           \
                                         const EssentialGraphTrace<W>&, EssentialGraphTrace<W>&, \
                                         ValidityWorkspace<W>&);
MVRCG_FOR_EACH_MASK_WIDTH(MVRCG_INSTANTIATE)
#undef MVRCG_INSTANTIATE

}  // namespace mvrcg

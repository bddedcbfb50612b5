#include "essential/fast_validity.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <utility>

#include "essential/complete_orientation.hpp"

namespace mvrcg {

namespace {

// Every undirected edge enters the orientation queue once, beside the nodeCount start nodes.
constexpr std::size_t ORIENTATION_QUEUE_CAPACITY =
    MASK_GRAPH_MAX_NODES + MASK_GRAPH_MAX_NODES * (MASK_GRAPH_MAX_NODES - 1) / 2;

// Arrowheads everywhere, so that an essential graph grows without a bound.
const MaskGraph NO_BOUND = [] {
  MaskGraph all;
  all.headAt.fill(~NodeMask{0});
  all.headAway.fill(~NodeMask{0});
  return all;
}();

// The collider step at node i: every x into i that forms an unshielded collider
// x *-> i <-* y with some other y into i. It reads only the input, so the nodes can be taken
// in any order.
NodeMask colliderTails(const MaskGraph& input, std::int32_t i) {
  const NodeMask into = input.headAt[i];
  if ((into & (into - 1)) == 0) return 0;
  NodeMask tails = 0;
  forEachNode(into, [&](std::int32_t x) {
    if ((into & ~input.adjacent[x] & ~nodeBit(x)) != 0) tails |= nodeBit(x);
  });
  return tails;
}

// The skeleton of the input with the arrowheads of the collider step.
void putColliderArrowheads(const MaskGraph& input, MaskGraph& result) {
  for (std::int32_t a = 0; a < nodeCount; ++a) {
    result.adjacent[a] = input.adjacent[a];
    result.headAt[a] = 0;
    result.headAway[a] = 0;
  }
  for (std::int32_t i = 0; i < nodeCount; ++i) {
    const NodeMask tails = colliderTails(input, i);
    result.headAt[i] = tails;
    forEachNode(tails, [&](std::int32_t x) { result.headAway[x] |= nodeBit(i); });
  }
}

// The three rules at one node i, as a sweep meets it. Within one node the changes that a rule
// makes touch no bit that a later test of the same node reads, so the node's changes can be
// found before any of them is made; and the sets that the matrix routine lists at the start
// of node i are read from the graph as it then is.

// What rules A and B need to know of the nodes k into i, found in one pass over them: the
// nodes adjacent to every k, and the nodes with a tail end on an edge to some k.
struct IntoNode {
  NodeMask commonNeighbours = ~NodeMask{0};
  NodeMask tailEnds = 0;
};

IntoNode intoNode(const MaskGraph& graph, std::int32_t i) {
  IntoNode summary;
  forEachNode(graph.headAt[i], [&](std::int32_t k) {
    summary.commonNeighbours &= graph.adjacent[k];
    summary.tailEnds |= graph.adjacent[k] & ~graph.headAway[k];
  });
  return summary;
}

// Rule A: k into i, i - u, k not adjacent to u give i -> u: the u outside the common
// neighbours of all k.
NodeMask ruleAHeads(const MaskGraph& graph, std::int32_t i, const IntoNode& into) {
  if (graph.headAt[i] == 0) return 0;
  return undirectedAt(graph, i) & ~into.commonNeighbours;
}
NodeMask ruleAHeads(const MaskGraph& graph, std::int32_t i) {
  return graph.headAt[i] == 0 ? 0 : ruleAHeads(graph, i, intoNode(graph, i));
}

// Rule B: k into i, i into x, k adjacent to x with a tail end at x give an arrowhead at x on
// k - x. The nodes x that gain one: those i points into that have a tail end on an edge to
// some k into i. Adding one changes no bit that decides another x.
NodeMask ruleBTargets(const MaskGraph& graph, std::int32_t i, const IntoNode& into) {
  return graph.headAway[i] & into.tailEnds;
}
NodeMask ruleBTargets(const MaskGraph& graph, std::int32_t i) {
  if (graph.headAt[i] == 0 || graph.headAway[i] == 0) return 0;
  return ruleBTargets(graph, i, intoNode(graph, i));
}

// The k whose edge to x rule B gives the arrowhead at x: only the first one, so that each x
// changes at most once in a sweep.
std::int32_t ruleBTail(const MaskGraph& graph, std::int32_t i, std::int32_t x) {
  return std::countr_zero(graph.headAt[i] & graph.adjacent[x] & ~graph.headAt[x]);
}

// Rule C: x - i - y, x into y, and some neighbour z of i other than x into y and not adjacent
// to x give i -> y. Orienting i -> y adds only bit i to the arrowheads at y, which no test of
// node i reads, so the undirected set of i stays as taken.
NodeMask ruleCHeads(const MaskGraph& graph, std::int32_t i) {
  const NodeMask undirected = undirectedAt(graph, i);
  if ((undirected & (undirected - 1)) == 0) return 0;
  const NodeMask neighbours = graph.adjacent[i];
  NodeMask heads = 0;
  forEachNode(undirected, [&](std::int32_t y) {
    const NodeMask intoY = graph.headAt[y];
    const bool found = anyNode(undirected & intoY, [&](std::int32_t x) {
      return (neighbours & ~nodeBit(x) & intoY & ~graph.adjacent[x]) != 0;
    });
    if (found) heads |= nodeBit(y);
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

// The rows of the result, besides the adjacencies, that a rule reads at node i: row i, and for
// B the rows of the nodes i points into, for C those of i's undirected neighbours.
NodeMask rowsRead(Rule rule, const MaskGraph& result, std::int32_t i) {
  if (rule == Rule::B) return nodeBit(i) | result.headAway[i];
  if (rule == Rule::C) return nodeBit(i) | undirectedAt(result, i);
  return nodeBit(i);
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
class Writer {
 public:
  // `missing`: the arrowheads of a closed bound that the result lacks, or a negative number
  // when the bound is not closed.
  Writer(MaskGraph& result, const MaskGraph& bound, std::int32_t missing,
         EssentialGraphTrace* trace)
      : result_(result), bound_(bound), missing_(missing), trace_(trace) {}

  MaskGraph& result() { return result_; }
  bool complete() const { return missing_ == 0; }
  EssentialGraphTrace* trace() { return trace_; }

  // The rows changed since the last call.
  NodeMask takeTouched() { return std::exchange(touched_, 0); }

  // Node i, at its turn in the sweep numbered `sweep`, orients i -> u for every u of `heads`,
  // all of them undirected neighbours of i.
  Growth orient(std::int32_t sweep, std::int32_t i, NodeMask heads) {
    if (heads == 0) return Growth::Unchanged;
    if ((heads & ~bound_.headAway[i]) != 0) return Growth::OutOfBound;
    result_.headAway[i] |= heads;
    std::int32_t added = 0;
    forEachNode(heads, [&](std::int32_t u) {
      result_.headAt[u] |= nodeBit(i);
      ++added;
    });
    return record({heads, sweep, static_cast<std::int8_t>(i), -1}, nodeBit(i) | heads, added);
  }

  // Node i, at its turn, puts an arrowhead at x on the edge k - x.
  Growth addArrowhead(std::int32_t sweep, std::int32_t i, std::int32_t x, std::int32_t k) {
    if ((bound_.headAt[x] & nodeBit(k)) == 0) return Growth::OutOfBound;
    addArrowheadAt(result_, x, k);
    return record({nodeBit(k), sweep, static_cast<std::int8_t>(i), static_cast<std::int8_t>(x)},
                  nodeBit(x) | nodeBit(k), 1);
  }

  // The same change as a traced one.
  Growth repeat(const EssentialGraphTrace::Event& event) {
    if (event.x < 0) return orient(event.sweep, event.node, event.heads);
    return addArrowhead(event.sweep, event.node, event.x, std::countr_zero(event.heads));
  }

 private:
  Growth record(const EssentialGraphTrace::Event& event, NodeMask rows, std::int32_t added) {
    touched_ |= rows;
    if (trace_ != nullptr) {
      trace_->events.push_back(event);
      const auto sweep = static_cast<std::size_t>(event.sweep);
      if (trace_->changedNodes.size() <= sweep) trace_->changedNodes.resize(sweep + 1, 0);
      trace_->changedNodes[sweep] |= nodeBit(event.node);
    }
    if (missing_ < 0) return Growth::Changed;
    missing_ -= added;
    return missing_ == 0 ? Growth::Complete : Growth::Changed;
  }

  MaskGraph& result_;
  const MaskGraph& bound_;
  std::int32_t missing_;
  EssentialGraphTrace* trace_;
  NodeMask touched_ = 0;
};

// A rule's changes at node i, through the writer; for B one arrowhead per target x, stopping
// at the first change that completes or leaves the bound.
Growth applyRule(Rule rule, Writer& writer, std::int32_t sweep, std::int32_t i) {
  const MaskGraph& result = writer.result();
  if (rule == Rule::A) return writer.orient(sweep, i, ruleAHeads(result, i));
  if (rule == Rule::C) return writer.orient(sweep, i, ruleCHeads(result, i));
  Growth growth = Growth::Unchanged;
  anyNode(ruleBTargets(result, i), [&](std::int32_t x) {
    growth = writer.addArrowhead(sweep, i, x, ruleBTail(result, i, x));
    return isFinal(growth);
  });
  return growth;
}

// The propagation loop over the result, one sweep after another from a given one on. Each
// sweep takes the nodes in ascending order, so that a change is seen by every later node.
//
// A rule at node i reads only the rows of rowsRead besides the adjacencies, so when none of
// them has changed since the rule last ran at i, it finds again what it found then: nothing,
// or what it then added (which changed a row it reads). Such nodes are passed over, and a sweep
// costs little more than the nodes whose surroundings changed.
class Propagation {
 public:
  explicit Propagation(Writer& writer) : writer_(writer) {}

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
    NodeMask& since = changedSince_[static_cast<std::size_t>(rule)];
    NodeMask dirty = since;
    since = 0;
    writer_.takeTouched();
    Growth sweepGrowth = Growth::Unchanged;
    for (std::int32_t i = 0; i < nodeCount; ++i) {
      if ((dirty & rowsRead(rule, writer_.result(), i)) == 0) continue;
      const Growth growth = applyRule(rule, writer_, sweep, i);
      if (isFinal(growth)) return growth;
      if (growth == Growth::Unchanged) continue;
      const NodeMask rows = writer_.takeTouched();
      dirty |= rows;
      for (NodeMask& other : changedSince_) other |= rows;
      sweepGrowth = growth;
    }
    return sweepGrowth;
  }

  Writer& writer_;
  // For rules A, B and C: the rows changed since that rule's sweep last began; all at first.
  NodeMask changedSince_[3] = {~NodeMask{0}, ~NodeMask{0}, ~NodeMask{0}};
};

// The pairs of the result that may differ between the candidate's construction and the live
// graph's at the same point: for each node, the other ends of such pairs.
class DifferingPairs {
 public:
  explicit DifferingPairs(const MaskGraph& result) : result_(result) {
    std::fill_n(pairs_.begin(), nodeCount, NodeMask{0});
  }

  void add(std::int32_t a, NodeMask others) {
    if (others == 0) return;
    pairs_[a] |= others;
    forEachNode(others, [&](std::int32_t b) { pairs_[b] |= nodeBit(a); });
    rows_ |= nodeBit(a) | others;
  }
  void add(const EssentialGraphTrace::Event& event) {
    if (event.x < 0) {
      add(event.node, event.heads);
    } else {
      add(event.x, event.heads);
    }
  }

  // The nodes at which `rule` reads a differing pair: the nodes with one, and for A the nodes
  // i with k into i and a differing pair k - u, u an undirected neighbour of i (only its
  // adjacency is read); for B the nodes i with k into i, i into x and a differing pair k - x;
  // for C the nodes i with an undirected neighbour v and a neighbour w, v - w differing.
  NodeMask readersOf(Rule rule) const {
    NodeMask readers = rows_;
    forEachNode(rows_, [&](std::int32_t v) {
      NodeMask across = 0;
      forEachNode(pairs_[v], [&](std::int32_t w) {
        across |= rule == Rule::A   ? undirectedAt(result_, w)
                  : rule == Rule::B ? result_.headAway[w]
                                    : result_.adjacent[w];
      });
      readers |= across & (rule == Rule::A   ? result_.headAway[v]
                           : rule == Rule::B ? result_.headAt[v]
                                             : undirectedAt(result_, v));
    });
    return readers;
  }

 private:
  const MaskGraph& result_;
  NodeMasks pairs_;  // rows below nodeCount only
  NodeMask rows_ = 0;  // the nodes with a differing pair
};

bool sameEvent(const EssentialGraphTrace::Event& a, const EssentialGraphTrace::Event& b) {
  return a.heads == b.heads && a.x == b.x;
}

// The propagation for a candidate made from the live graph by a local change, following the
// live graph's trace. At a node where the rule reads no differing pair, the candidate's result
// makes exactly the changes that the trace shows for the live graph; elsewhere the rule is
// applied, and when its changes differ from the traced ones, the pairs that either touched
// join the differing ones. Once the two loops part (one runs a sweep the other does not), the
// plain propagation takes over.
bool followTrace(Writer& writer, const EssentialGraphTrace& live, DifferingPairs& differing) {
  if (writer.complete()) return true;
  const std::vector<EssentialGraphTrace::Event>& traced = live.events;
  std::vector<EssentialGraphTrace::Event>& made = writer.trace()->events;
  Rule rule = Rule::A;
  Rule liveRule = Rule::A;
  bool iterationChanged = false;
  bool liveIterationChanged = false;
  std::size_t next = 0;
  for (std::int32_t sweep = 0; rule != Rule::End; ++sweep) {
    if (rule != liveRule) return Propagation(writer).run(rule, iterationChanged, sweep);
    bool changed = false;
    const NodeMask tracedNodes = static_cast<std::size_t>(sweep) < live.changedNodes.size()
                                     ? live.changedNodes[static_cast<std::size_t>(sweep)]
                                     : 0;
    // Only the nodes with a traced change, or whose rule reads a differing pair, are visited: at
    // every other node the rule changes nothing in either construction.
    NodeMask readers = differing.readersOf(rule);
    for (std::int32_t i = -1;;) {
      const NodeMask ahead = (tracedNodes | readers) & ~firstNodes(i + 1);
      if (ahead == 0) break;
      i = std::countr_zero(ahead);
      const std::size_t first = next;
      if ((tracedNodes & nodeBit(i)) != 0)
        while (next < traced.size() && traced[next].sweep == sweep && traced[next].node == i) ++next;
      Growth growth = Growth::Unchanged;
      if ((readers & nodeBit(i)) == 0) {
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
    if (liveRule != Rule::End) liveRule = nextRule(liveRule, tracedNodes != 0, liveIterationChanged);
  }
  return true;
}

std::int32_t countArrowheads(const NodeMasks& headAt) {
  std::int32_t count = 0;
  for (std::int32_t a = 0; a < nodeCount; ++a) count += nodesIn(headAt[a]);
  return count;
}

// The orientation only ever adds an arrowhead that makes no new unshielded collider, so the
// oriented copy has exactly the candidate's unshielded colliders; and the essential graph reads
// its input only through the skeleton and those colliders. The essential graph of the oriented
// copy is therefore that of the candidate itself, whichever orientation is found, so the
// comparison can be made before the orientation, on the candidate.
bool equalsItsEssentialGraph(const MaskGraph& candidate) {
  MaskGraph rebuilt;
  putColliderArrowheads(candidate, rebuilt);
  Writer writer(rebuilt, candidate, -1, nullptr);
  if (!Propagation(writer).run(Rule::A, false, 0)) return false;
  for (std::int32_t a = 0; a < nodeCount; ++a)
    if (rebuilt.headAt[a] != candidate.headAt[a]) return false;
  return true;
}

// The same for a candidate made from the live graph by `change`, which the caller has found
// closed: the collider step redone only at the nodes where it can differ from the live graph's,
// and the propagation following the live graph's trace. The candidate's trace goes to `trace`.
bool equalsItsEssentialGraph(const MaskGraph& candidate, const LocalChange& change,
                             const EssentialGraphTrace& live, EssentialGraphTrace& trace) {
  MaskGraph rebuilt{MaskGraph::UnsetRows{}};
  for (std::int32_t a = 0; a < nodeCount; ++a) {
    rebuilt.adjacent[a] = candidate.adjacent[a];
    rebuilt.headAt[a] = live.colliderHeadAt[a];
    rebuilt.headAway[a] = live.colliderHeadAway[a];
  }
  // The arrowheads into a node change only at the ends of the changed pairs, and an adjacency
  // only between the ends, which matters at the nodes both ends point into.
  NodeMask redone = nodeBit(change.centre);
  if (!change.onlyArrowheadsAtCentre) {
    NodeMask intoBoth = 0;
    forEachNode(change.partners, [&](std::int32_t b) { intoBoth |= candidate.headAway[b]; });
    redone |= change.partners | (intoBoth & candidate.headAway[change.centre]);
  }
  DifferingPairs differing(rebuilt);
  forEachNode(change.partners, [&](std::int32_t b) { differing.add(b, nodeBit(change.centre)); });
  std::int32_t colliderArrowheads = live.colliderArrowheads;
  forEachNode(redone, [&](std::int32_t i) {
    const NodeMask tails = colliderTails(candidate, i);
    const NodeMask flipped = tails ^ rebuilt.headAt[i];
    if (flipped == 0) return;
    colliderArrowheads += nodesIn(tails) - nodesIn(rebuilt.headAt[i]);
    rebuilt.headAt[i] = tails;
    forEachNode(flipped, [&](std::int32_t x) { rebuilt.headAway[x] ^= nodeBit(i); });
    differing.add(i, flipped);
  });
  std::copy_n(rebuilt.headAt.begin(), nodeCount, trace.colliderHeadAt.begin());
  std::copy_n(rebuilt.headAway.begin(), nodeCount, trace.colliderHeadAway.begin());
  trace.arrowheads = live.arrowheads + change.arrowheadsGained;
  trace.colliderArrowheads = colliderArrowheads;
  trace.events.clear();
  trace.changedNodes.clear();
  Writer writer(rebuilt, candidate, trace.arrowheads - colliderArrowheads, &trace);
  return followTrace(writer, live, differing) && writer.complete();
}

// The last stage, for a candidate that passed the cycle test and the comparison.
bool orientsOrIsAcceptedAtDeadEnd(const MaskGraph& candidate) {
  if (orientsGreedily(candidate)) return true;
  // At a dead end of the greedy walk the matrix routine orients the candidate completely and
  // then runs the cycle test and the comparison. Both passed here already, and the complete
  // orientation makes no new unshielded collider, so the essential graph rebuilt from it is the
  // candidate's own: only whether such an orientation exists is left to decide.
  GraphMatrix working = matrixOf(candidate);
  return orientCompletely(working);
}

// The nodes reached from `start` by following, again and again, the nodes that `next` gives.
template <typename Next>
NodeMask reachedFrom(NodeMask start, Next next) {
  NodeMask reached = start;
  NodeMask frontier = start;
  while (frontier != 0) {
    NodeMask found = 0;
    forEachNode(frontier, [&](std::int32_t v) { found |= next(v); });
    frontier = found & ~reached;
    reached |= found;
  }
  return reached;
}

// The nodes joined to `node` by paths of undirected and bidirected edges: its chain component.
NodeMask chainComponentOf(const MaskGraph& graph, std::int32_t node) {
  return reachedFrom(nodeBit(node), [&](std::int32_t v) { return undirectedOrBidirectedAt(graph, v); });
}

// For a graph whose every semi-directed cycle, if it has one, passes through `node`: whether
// `node` is reached again from itself along a path with at least one directed edge, that is,
// from the heads of the directed edges leaving its chain component.
bool hasSemidirectedCycleThrough(const MaskGraph& graph, std::int32_t node) {
  NodeMask leaving = 0;
  forEachNode(chainComponentOf(graph, node), [&](std::int32_t v) { leaving |= directedFrom(graph, v); });
  const NodeMask reached = reachedFrom(leaving, [&](std::int32_t v) {
    return undirectedOrBidirectedAt(graph, v) | directedFrom(graph, v);
  });
  return (reached & nodeBit(node)) != 0;
}

}  // namespace

// A semi-directed cycle exists exactly when some directed edge leads from a chain component
// (nodes joined by undirected and bidirected edges) into itself, or the directed edges between
// components close a cycle; a depth-first search over the components finds either.
bool hasSemidirectedCycle(const MaskGraph& graph) {
  const std::int32_t n = nodeCount;
  NodeMasks componentOf;  // per node, the nodes of its component
  NodeMasks leavingTo;    // per node, the heads of the directed edges leaving its component
  NodeMask unplaced = firstNodes(n);
  while (unplaced != 0) {
    const NodeMask component = chainComponentOf(graph, std::countr_zero(unplaced));
    NodeMask heads = 0;
    forEachNode(component, [&](std::int32_t v) { heads |= directedFrom(graph, v); });
    if ((heads & component) != 0) return true;
    forEachNode(component, [&](std::int32_t v) {
      componentOf[v] = component;
      leavingTo[v] = heads;
    });
    unplaced &= ~component;
  }

  // Components on the search path are grey, finished ones black; a directed edge into a grey
  // component closes a cycle.
  NodeMasks path;
  NodeMask grey = 0;
  NodeMask black = 0;
  for (std::int32_t start = 0; start < n; ++start) {
    if ((black & nodeBit(start)) != 0) continue;
    std::size_t depth = 0;
    path[depth++] = componentOf[start];
    grey |= componentOf[start];
    while (depth > 0) {
      const NodeMask top = path[depth - 1];
      const NodeMask next = leavingTo[std::countr_zero(top)];
      if ((next & grey) != 0) return true;
      const NodeMask unvisited = next & ~black;
      if (unvisited != 0) {
        const NodeMask component = componentOf[std::countr_zero(unvisited)];
        path[depth++] = component;
        grey |= component;
      } else {
        --depth;
        grey &= ~top;
        black |= top;
      }
    }
  }
  return false;
}

MaskGraph essentialGraphOf(const MaskGraph& graph) {
  MaskGraph result;
  putColliderArrowheads(graph, result);
  Writer writer(result, NO_BOUND, -1, nullptr);
  Propagation(writer).run(Rule::A, false, 0);
  return result;
}

bool rulesAddNothingAt(const MaskGraph& graph, NodeMask nodes) {
  return !anyNode(nodes, [&](std::int32_t i) {
    const IntoNode into = intoNode(graph, i);
    return ruleAHeads(graph, i, into) != 0 || ruleBTargets(graph, i, into) != 0 ||
           ruleCHeads(graph, i) != 0;
  });
}

bool orientsGreedily(const MaskGraph& graph) {
  const std::int32_t n = nodeCount;
  NodeMasks headAt;      // the working copy's arrowheads
  NodeMasks undirected;  // its edges not yet oriented
  for (std::int32_t a = 0; a < n; ++a) {
    headAt[a] = graph.headAt[a];
    undirected[a] = undirectedAt(graph, a);
  }
  std::array<std::uint8_t, ORIENTATION_QUEUE_CAPACITY> queue;
  std::size_t head = 0;
  std::size_t tail = 0;
  for (std::int32_t s = 0; s < n; ++s) {
    // A start node without undirected edges, met with the queue empty, would only be taken
    // out again.
    if (undirected[s] == 0) continue;
    queue[tail++] = static_cast<std::uint8_t>(s);
    while (head < tail) {
      const std::int32_t b = queue[head++];
      // Orienting b - j changes row b only in column j, so the row's undirected edges can be
      // taken once, before the first of them is oriented.
      const NodeMask edges = undirected[b];
      const bool deadEnd = anyNode(edges, [&](std::int32_t j) {
        queue[tail++] = static_cast<std::uint8_t>(j);
        undirected[b] &= ~nodeBit(j);
        undirected[j] &= ~nodeBit(b);
        if ((headAt[j] & ~graph.adjacent[b]) == 0) {
          headAt[j] |= nodeBit(b);  // b -> j
          return false;
        }
        if ((headAt[b] & ~graph.adjacent[j]) == 0) {
          headAt[b] |= nodeBit(j);  // j -> b
          return false;
        }
        return true;
      });
      if (deadEnd) return false;
    }
  }
  return true;
}

void LocalChange::add(std::int32_t b, std::int32_t before, std::int32_t after) {
  const auto arrowheadsOf = [](std::int32_t code) {
    return (hasArrowheadAtRowNode(code) ? 1 : 0) + (hasArrowheadAtColumnNode(code) ? 1 : 0);
  };
  partners |= nodeBit(b);
  if (after != EDGE_NONE) onlyRemovesEdges = false;
  if ((after == EDGE_NONE) != (before == EDGE_NONE) ||
      hasArrowheadAtColumnNode(after) != hasArrowheadAtColumnNode(before))
    onlyArrowheadsAtCentre = false;
  arrowheadsGained += arrowheadsOf(after) - arrowheadsOf(before);
}

bool isEssentialGraph(const MaskGraph& candidate) {
  return !hasSemidirectedCycle(candidate) && equalsItsEssentialGraph(candidate) &&
         orientsOrIsAcceptedAtDeadEnd(candidate);
}

EssentialGraphTrace essentialGraphTraceOf(const MaskGraph& graph) {
  EssentialGraphTrace trace;
  MaskGraph result;
  putColliderArrowheads(graph, result);
  trace.colliderHeadAt = result.headAt;
  trace.colliderHeadAway = result.headAway;
  trace.arrowheads = countArrowheads(graph.headAt);
  trace.colliderArrowheads = countArrowheads(result.headAt);
  Writer writer(result, graph, trace.arrowheads - trace.colliderArrowheads, &trace);
  Propagation(writer).run(Rule::A, false, 0);
  return trace;
}

// The live graph is its own essential graph, so no rule adds anything to it anywhere. A rule
// that adds something to the candidate reads a changed pair, so it works at an end of that
// pair or at a node adjacent to both ends; a look at those few nodes rejects most candidates,
// and when it passes, the candidate is closed everywhere. Every semi-directed cycle of the
// candidate uses a changed pair, as the live graph has none, and so passes through the centre;
// removing edges makes none.
bool isEssentialGraph(const MaskGraph& candidate, const LocalChange& change,
                      const EssentialGraphTrace& liveTrace, EssentialGraphTrace& candidateTrace) {
  const NodeMask ends = nodeBit(change.centre) | change.partners;
  NodeMask nearBoth = 0;
  forEachNode(change.partners, [&](std::int32_t b) { nearBoth |= candidate.adjacent[b]; });
  nearBoth &= candidate.adjacent[change.centre] & ~ends;
  if (!rulesAddNothingAt(candidate, ends) || !rulesAddNothingAt(candidate, nearBoth)) return false;
  if (!change.onlyRemovesEdges && hasSemidirectedCycleThrough(candidate, change.centre))
    return false;
  return equalsItsEssentialGraph(candidate, change, liveTrace, candidateTrace) &&
         orientsOrIsAcceptedAtDeadEnd(candidate);
}

}  // namespace mvrcg

#include "essential/fast_validity.hpp"

#include <bit>
#include <cstddef>

#include "essential/validity.hpp"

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

// The collider step: the arrowheads at i of every unshielded collider x *-> i <-* y of the
// input. Only adjacencies of the result are read, so the order of the nodes does not matter.
void putColliderArrowheads(const MaskGraph& input, MaskGraph& result) {
  for (std::int32_t i = 0; i < nodeCount; ++i) {
    const NodeMask into = input.headAt[i];
    if ((into & (into - 1)) == 0) continue;
    NodeMask tails = 0;
    forEachNode(into, [&](std::int32_t x) {
      if ((into & ~input.adjacent[x] & ~nodeBit(x)) != 0) tails |= nodeBit(x);
    });
    result.headAt[i] |= tails;
    forEachNode(tails, [&](std::int32_t x) { result.headAway[x] |= nodeBit(i); });
  }
}

// The three rules at one node i, as a sweep meets it. Within one node the changes that a rule
// makes touch no bit that a later test of the same node reads, so the node's changes can be
// found before any of them is made; and the sets that the matrix routine lists at the start
// of node i are read from the graph as it then is.

// Rule A: k into i, i - u, k not adjacent to u give i -> u. The u not adjacent to some k are
// those outside the common neighbours of all k.
NodeMask ruleAHeads(const MaskGraph& graph, std::int32_t i) {
  const NodeMask into = graph.headAt[i];
  if (into == 0) return 0;
  NodeMask commonNeighbours = ~NodeMask{0};
  forEachNode(into, [&](std::int32_t k) { commonNeighbours &= graph.adjacent[k]; });
  return undirectedAt(graph, i) & ~commonNeighbours;
}

// Rule B: k into i, i into x, k adjacent to x with a tail end at x give an arrowhead at x on
// k - x. The nodes x that gain one: those i points into that have a tail end on an edge to
// some k into i. Adding one changes no bit that decides another x.
NodeMask ruleBTargets(const MaskGraph& graph, std::int32_t i) {
  const NodeMask into = graph.headAt[i];
  const NodeMask outOf = graph.headAway[i];
  if (into == 0 || outOf == 0) return 0;
  NodeMask tailEnds = 0;
  forEachNode(into, [&](std::int32_t k) { tailEnds |= graph.adjacent[k] & ~graph.headAway[k]; });
  return outOf & tailEnds;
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

// What one sweep of a rule did. Complete: the result has every arrowhead of a closed bound.
enum class Sweep { Unchanged, Changed, Complete, OutOfBound };

// The propagation loop over the result, in the matrix routine's order: sweeps of A and B,
// and of C only after an iteration in which A and B changed nothing. Each sweep takes the
// nodes in ascending order, and a change is seen by every later node.
//
// A rule at node i reads only row i and the rows of some neighbours of i (for B the nodes i
// points into, for C the undirected neighbours), so when none of those rows has changed since
// the rule last ran at i, it finds again what it found then: nothing, or what it then added
// (which changed rows it reads). Such nodes are passed over, and a sweep costs little more
// than the nodes whose surroundings changed.
//
// The result only ever gains arrowheads, so one outside the bound stays to the end; the loop
// stops there. When the bound is closed (no rule, applied to the bound itself, adds anything
// at any node), the loop also stops once the result holds every arrowhead of the bound: from
// there on every test is made on the bound and adds nothing, so the loop would end with the
// result equal to the bound.
class Propagation {
 public:
  Propagation(MaskGraph& result, const MaskGraph& bound, bool boundIsClosed)
      : result_(result), bound_(bound), boundIsClosed_(boundIsClosed) {
    if (!boundIsClosed_) return;
    for (std::int32_t a = 0; a < nodeCount; ++a)
      missing_ += nodesIn(bound_.headAt[a] & ~result_.headAt[a]);
  }

  // False when an arrowhead outside the bound appeared.
  bool run() {
    if (complete()) return true;
    while (true) {
      const Sweep a = sweepRuleA();
      if (a == Sweep::OutOfBound || a == Sweep::Complete) return a == Sweep::Complete;
      const Sweep b = sweepRuleB();
      if (b == Sweep::OutOfBound || b == Sweep::Complete) return b == Sweep::Complete;
      if (a == Sweep::Changed || b == Sweep::Changed) continue;
      const Sweep c = sweepRuleC();
      if (c != Sweep::Changed) return c != Sweep::OutOfBound;
    }
  }

 private:
  // The rows changed since the sweep of each rule last began, everything at first.
  struct Changes {
    NodeMask sinceA = ~NodeMask{0};
    NodeMask sinceB = ~NodeMask{0};
    NodeMask sinceC = ~NodeMask{0};
  };

  bool complete() const { return boundIsClosed_ && missing_ == 0; }

  // Rows of the result gained arrowheads; `dirty` is the set of the running sweep.
  Sweep changed(NodeMask rows, std::int32_t added, NodeMask& dirty) {
    dirty |= rows;
    changes_.sinceA |= rows;
    changes_.sinceB |= rows;
    changes_.sinceC |= rows;
    missing_ -= added;
    return complete() ? Sweep::Complete : Sweep::Changed;
  }

  // i -> u for every u of `heads`, all of them undirected neighbours of i.
  Sweep orientFrom(std::int32_t i, NodeMask heads, NodeMask& dirty) {
    if (heads == 0) return Sweep::Unchanged;
    if ((heads & ~bound_.headAway[i]) != 0) return Sweep::OutOfBound;
    result_.headAway[i] |= heads;
    std::int32_t added = 0;
    forEachNode(heads, [&](std::int32_t u) {
      result_.headAt[u] |= nodeBit(i);
      ++added;
    });
    return changed(heads | nodeBit(i), added, dirty);
  }

  // A sweep of rule A or C, which orient edges away from i; `reads` gives the rows besides
  // row i that the rule reads at i.
  template <typename Heads, typename Reads>
  Sweep sweepOrienting(NodeMask& since, Heads heads, Reads reads) {
    NodeMask dirty = since;
    since = 0;
    Sweep sweep = Sweep::Unchanged;
    for (std::int32_t i = 0; i < nodeCount; ++i) {
      if ((dirty & (nodeBit(i) | reads(i))) == 0) continue;
      const Sweep node = orientFrom(i, heads(result_, i), dirty);
      if (node == Sweep::OutOfBound || node == Sweep::Complete) return node;
      if (node == Sweep::Changed) sweep = node;
    }
    return sweep;
  }

  Sweep sweepRuleA() {
    return sweepOrienting(changes_.sinceA, ruleAHeads, [](std::int32_t) { return NodeMask{0}; });
  }

  Sweep sweepRuleC() {
    return sweepOrienting(changes_.sinceC, ruleCHeads,
                          [&](std::int32_t i) { return undirectedAt(result_, i); });
  }

  Sweep sweepRuleB() {
    NodeMask dirty = changes_.sinceB;
    changes_.sinceB = 0;
    Sweep sweep = Sweep::Unchanged;
    for (std::int32_t i = 0; i < nodeCount; ++i) {
      if ((dirty & (nodeBit(i) | result_.headAway[i])) == 0) continue;
      const NodeMask targets = ruleBTargets(result_, i);
      Sweep node = Sweep::Unchanged;
      anyNode(targets, [&](std::int32_t x) {
        const std::int32_t k = ruleBTail(result_, i, x);
        if ((bound_.headAt[x] & nodeBit(k)) == 0) {
          node = Sweep::OutOfBound;
        } else {
          addArrowheadAt(result_, x, k);
          node = changed(nodeBit(x) | nodeBit(k), 1, dirty);
        }
        return node != Sweep::Changed;
      });
      if (node == Sweep::OutOfBound || node == Sweep::Complete) return node;
      if (node == Sweep::Changed) sweep = node;
    }
    return sweep;
  }

  MaskGraph& result_;
  const MaskGraph& bound_;
  const bool boundIsClosed_;
  std::int32_t missing_ = 0;  // arrowheads of a closed bound that the result still lacks
  Changes changes_;
};

// Builds the essential graph of `input` into `result`, exactly as essentialGraphOf does, and
// stops with false as soon as the result holds an arrowhead that `bound` lacks. A closed bound
// may also end it early with true (see Propagation).
bool growEssentialGraph(const MaskGraph& input, MaskGraph& result, const MaskGraph& bound,
                        bool boundIsClosed) {
  for (std::int32_t a = 0; a < nodeCount; ++a) {
    result.adjacent[a] = input.adjacent[a];
    result.headAt[a] = 0;
    result.headAway[a] = 0;
  }
  putColliderArrowheads(input, result);
  return Propagation(result, bound, boundIsClosed).run();
}

// The orientation only ever adds an arrowhead that makes no new unshielded collider, so the
// oriented copy has exactly the candidate's unshielded colliders; and the essential graph reads
// its input only through the skeleton and those colliders. The essential graph of the oriented
// copy is therefore that of the candidate itself, whichever orientation is found, so the
// comparison can be made before the orientation, on the candidate.
bool equalsItsEssentialGraph(const MaskGraph& candidate, bool isClosed) {
  MaskGraph rebuilt;
  if (!growEssentialGraph(candidate, rebuilt, candidate, isClosed)) return false;
  for (std::int32_t a = 0; a < nodeCount; ++a)
    if (rebuilt.headAt[a] != candidate.headAt[a]) return false;
  return true;
}

// The last stage, for a candidate that passed the cycle test and the comparison.
bool orientsOrIsAcceptedAtDeadEnd(const MaskGraph& candidate) {
  if (orientsGreedily(candidate)) return true;
  // What to do at a dead end of the greedy walk is the matrix routine's to decide; every way
  // it may still accept goes through the cycle test and the comparison, which passed.
  return isEssentialGraph(matrixOf(candidate));
}

// For a graph whose every semi-directed cycle, if it has one, passes through `node`: whether
// `node` is reached again from itself along a path with at least one directed edge.
bool hasSemidirectedCycleThrough(const MaskGraph& graph, std::int32_t node) {
  // First the nodes reached without a directed edge, then closing over every edge kind.
  NodeMask plain = nodeBit(node);
  NodeMask frontier = plain;
  while (frontier != 0) {
    NodeMask reached = 0;
    forEachNode(frontier, [&](std::int32_t v) { reached |= undirectedOrBidirectedAt(graph, v); });
    frontier = reached & ~plain;
    plain |= reached;
  }
  NodeMask beyond = 0;
  forEachNode(plain, [&](std::int32_t v) { beyond |= directedFrom(graph, v); });
  frontier = beyond;
  while (frontier != 0) {
    if ((frontier & nodeBit(node)) != 0) return true;
    NodeMask reached = 0;
    forEachNode(frontier, [&](std::int32_t v) {
      reached |= undirectedOrBidirectedAt(graph, v) | directedFrom(graph, v);
    });
    frontier = reached & ~beyond;
    beyond |= reached;
  }
  return false;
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
    NodeMask component = nodeBit(std::countr_zero(unplaced));
    NodeMask frontier = component;
    while (frontier != 0) {
      NodeMask reached = 0;
      forEachNode(frontier, [&](std::int32_t v) { reached |= undirectedOrBidirectedAt(graph, v); });
      frontier = reached & ~component;
      component |= reached;
    }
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

bool rulesAddNothingAt(const MaskGraph& graph, NodeMask nodes) {
  return !anyNode(nodes, [&](std::int32_t i) {
    return ruleAHeads(graph, i) != 0 || ruleBTargets(graph, i) != 0 || ruleCHeads(graph, i) != 0;
  });
}

MaskGraph essentialGraphOf(const MaskGraph& graph) {
  MaskGraph result;
  growEssentialGraph(graph, result, NO_BOUND, false);
  return result;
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

bool isEssentialGraph(const MaskGraph& candidate) {
  return !hasSemidirectedCycle(candidate) && equalsItsEssentialGraph(candidate, false) &&
         orientsOrIsAcceptedAtDeadEnd(candidate);
}

// The live graph is its own essential graph, so no rule adds anything to it anywhere. A rule
// that adds something to the candidate reads a changed pair, so it works at an end of that
// pair or at a node adjacent to both ends; a look at those few nodes rejects most candidates,
// and when it passes, the candidate is closed everywhere. Every semi-directed cycle of the
// candidate uses a changed pair, as the live graph has none, and so passes through the centre;
// removing edges makes none.
bool isEssentialGraph(const MaskGraph& candidate, const LocalChange& change) {
  const NodeMask ends = nodeBit(change.centre) | change.partners;
  NodeMask nearBoth = 0;
  forEachNode(change.partners, [&](std::int32_t b) { nearBoth |= candidate.adjacent[b]; });
  nearBoth &= candidate.adjacent[change.centre] & ~ends;
  if (!rulesAddNothingAt(candidate, ends) || !rulesAddNothingAt(candidate, nearBoth)) return false;
  if (!change.onlyRemovesEdges && hasSemidirectedCycleThrough(candidate, change.centre))
    return false;
  return equalsItsEssentialGraph(candidate, true) && orientsOrIsAcceptedAtDeadEnd(candidate);
}

}  // namespace mvrcg

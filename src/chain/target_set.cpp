#include "chain/target_set.hpp"

#include <algorithm>
#include <limits>

#include "graph/edge_counts.hpp"

namespace mvrcg {

namespace {

constexpr std::int32_t UNBOUNDED = std::numeric_limits<std::int32_t>::max();

std::int32_t isDirected(std::int32_t code) { return code == EDGE_TO || code == EDGE_FROM ? 1 : 0; }
std::int32_t isUndirected(std::int32_t code) { return code == EDGE_UNDIRECTED ? 1 : 0; }
std::int32_t isBidirected(std::int32_t code) { return code == EDGE_BIDIRECTED ? 1 : 0; }
std::int32_t isEdge(std::int32_t code) { return code != EDGE_NONE ? 1 : 0; }

}  // namespace

std::string boundsText(const EdgeBounds& bounds) {
  std::string text;
  for (const EdgeBoundName& name : EDGE_BOUND_NAMES) {
    const auto& bound = bounds.*name.member;
    if (!bound) continue;
    if (!text.empty()) text += ' ';
    text += std::string(name.option) + " " + std::to_string(*bound);
  }
  return text;
}

// The sets that the chain's moves fail to connect, as the enumeration of every essential graph
// shows them on up to six nodes for every bound alone and on up to five for every pair of
// bounds. A single directed or bidirected edge is never an essential graph: the first directed
// edges come from marks on two undirected ones, so with at most one undirected edge the graphs
// with directed edges are cut off from the empty graph, unless the set holds none (at most one
// edge, at most one neighbour per node, or on three nodes at most one directed edge, as the only
// directed essential graphs there are colliders). In the same way, from four nodes on, at most
// one directed edge cuts off the graphs of four or more bidirected edges, unless the set holds
// none of them.
std::optional<Problem> boundsProblem(const EdgeBounds& bounds, std::int32_t n) {
  const auto atMost = [](const std::optional<std::int32_t>& bound, std::int32_t value) {
    return bound && *bound <= value;
  };
  const bool oneEdgeEach = atMost(bounds.maxEdges, 1) || atMost(bounds.maxDegree, 1);
  const std::string cutOff = " leaves graphs that the chain cannot reach from the empty graph on " +
                             std::to_string(n) + " nodes: ";
  if (atMost(bounds.maxUndirected, 1) && n >= 3 && !oneEdgeEach &&
      !(n == 3 && atMost(bounds.maxDirected, 1)))
    return problemOf(ProblemKind::Argument, "--max-undirected " +
                                                std::to_string(*bounds.maxUndirected) + cutOff +
                                                "bound the undirected edges at 2 or more");
  if (atMost(bounds.maxDirected, 1) && n >= 4 && !oneEdgeEach && !atMost(bounds.maxEdges, 3) &&
      !atMost(bounds.maxBidirected, 3))
    return problemOf(
        ProblemKind::Argument,
        "--max-directed " + std::to_string(*bounds.maxDirected) + cutOff +
            "bound the directed edges at 2 or more, or the bidirected edges at 3 or fewer");
  return std::nullopt;
}

GraphTally graphTally(const GraphView& graph, std::int32_t n) {
  // The edges of each kind as every statistic counts them; the degrees from whole rows.
  const EdgeCounts counts = edgeCounts(graph);
  GraphTally tally{counts.adjacencies, counts.directed, counts.undirected, counts.bidirected, 0};
  for (std::int32_t a = 0; a < n; ++a) {
    const CodeCounts row = graph.codeCounts(a, 0);
    std::int32_t degree = 0;
    for (const std::int32_t cells : row) degree += cells;
    tally.maxDegree = std::max(tally.maxDegree, degree);
  }
  return tally;
}

bool withinBounds(const EdgeBounds& bounds, const GraphTally& tally) {
  const auto within = [](const std::optional<std::int32_t>& bound, std::int32_t value) {
    return !bound || value <= *bound;
  };
  return within(bounds.maxEdges, tally.edges) && within(bounds.maxDegree, tally.maxDegree) &&
         within(bounds.maxDirected, tally.directed) &&
         within(bounds.maxUndirected, tally.undirected) &&
         within(bounds.maxBidirected, tally.bidirected);
}

TargetSet::TargetSet(const EdgeBounds& bounds, const GraphView& live, std::int32_t n)
    : bounds_(bounds),
      bounded_(bounds.any()),
      limitEdges_(bounds.maxEdges.value_or(UNBOUNDED)),
      limitDegree_(bounds.maxDegree.value_or(UNBOUNDED)),
      limitDirected_(bounds.maxDirected.value_or(UNBOUNDED)),
      limitUndirected_(bounds.maxUndirected.value_or(UNBOUNDED)),
      limitBidirected_(bounds.maxBidirected.value_or(UNBOUNDED)),
      tally_(bounded_ ? graphTally(live, n) : GraphTally{}),
      degrees_(bounded_ ? static_cast<std::size_t>(std::max(n, 0)) : 0, 0) {
  if (!bounded_) return;
  for (std::int32_t a = 0; a < n; ++a)
    forEachNeighbour(live, a, 0,
                     [&](std::int32_t, std::int32_t) { ++degrees_[static_cast<std::size_t>(a)]; });
}

template <typename Write>
TargetSet::Delta TargetSet::deltaOf(const Write* writes, std::size_t count) {
  Delta delta;
  for (std::size_t k = 0; k < count; ++k) {
    const Write& w = writes[k];
    delta.edges += isEdge(w.after) - isEdge(w.before);
    delta.directed += isDirected(w.after) - isDirected(w.before);
    delta.undirected += isUndirected(w.after) - isUndirected(w.before);
    delta.bidirected += isBidirected(w.after) - isBidirected(w.before);
  }
  return delta;
}

bool TargetSet::admitsDelta(const Delta& delta) const {
  return tally_.edges + delta.edges <= limitEdges_ &&
         tally_.directed + delta.directed <= limitDirected_ &&
         tally_.undirected + delta.undirected <= limitUndirected_ &&
         tally_.bidirected + delta.bidirected <= limitBidirected_;
}

void TargetSet::acceptDelta(const Delta& delta) {
  tally_.edges += delta.edges;
  tally_.directed += delta.directed;
  tally_.undirected += delta.undirected;
  tally_.bidirected += delta.bidirected;
}

// Every proposal changes edges at x only, so only the degrees of x and of the b's change; the
// arrowhead moves keep every degree, and an edge move changes one edge x - b.
bool TargetSet::admitsBounded(std::int32_t x, const EdgeWrite* writes, std::size_t count) const {
  const Delta delta = deltaOf(writes, count);
  if (!admitsDelta(delta)) return false;
  if (delta.edges > 0) {
    const std::int32_t b = writes[0].b;
    if (degrees_[static_cast<std::size_t>(x)] + 1 > limitDegree_ ||
        degrees_[static_cast<std::size_t>(b)] + 1 > limitDegree_)
      return false;
  }
  return true;
}

void TargetSet::acceptBounded(std::int32_t x, const EdgeWrite* writes, std::size_t count) {
  acceptDelta(deltaOf(writes, count));
  for (std::size_t k = 0; k < count; ++k) {
    const std::int32_t change = isEdge(writes[k].after) - isEdge(writes[k].before);
    degrees_[static_cast<std::size_t>(x)] += change;
    degrees_[static_cast<std::size_t>(writes[k].b)] += change;
  }
}

bool TargetSet::admitsBoundedMarks(const PairWrite* writes, std::size_t count) const {
  return admitsDelta(deltaOf(writes, count));
}

void TargetSet::acceptBoundedMarks(const PairWrite* writes, std::size_t count) {
  acceptDelta(deltaOf(writes, count));
}

}  // namespace mvrcg

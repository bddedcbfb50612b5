#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chain/kernel/proposal.hpp"
#include "common/problem.hpp"
#include "graph/graph_view.hpp"

namespace mvrcg {

// Upper bounds on statistics of the essential graphs that a chain may visit: the chain is then
// uniform on the essential graphs within all bounds, wherever its moves connect that set. No
// bound: every essential graph. Edges count adjacent pairs, whatever their kind; the degree of
// a node is its number of neighbours.
struct EdgeBounds {
  std::optional<std::int32_t> maxEdges;
  std::optional<std::int32_t> maxDegree;
  std::optional<std::int32_t> maxDirected;
  std::optional<std::int32_t> maxUndirected;
  std::optional<std::int32_t> maxBidirected;

  bool any() const {
    return maxEdges || maxDegree || maxDirected || maxUndirected || maxBidirected;
  }
  bool operator==(const EdgeBounds&) const = default;
};

// The bounds' option names and their members, in the order that texts list them.
struct EdgeBoundName {
  const char* option;  // "--max-edges"
  const char* key;     // "maxEdges", as the run record names it
  std::optional<std::int32_t> EdgeBounds::*member;
};
inline constexpr EdgeBoundName EDGE_BOUND_NAMES[] = {
    {"--max-edges", "maxEdges", &EdgeBounds::maxEdges},
    {"--max-degree", "maxDegree", &EdgeBounds::maxDegree},
    {"--max-directed", "maxDirected", &EdgeBounds::maxDirected},
    {"--max-undirected", "maxUndirected", &EdgeBounds::maxUndirected},
    {"--max-bidirected", "maxBidirected", &EdgeBounds::maxBidirected},
};

// The bounds as options, "--max-edges 3 --max-degree 2", empty without a bound.
std::string boundsText(const EdgeBounds& bounds);

// Whether a graph with these counts lies within the bounds.
struct GraphTally {
  std::int32_t edges = 0;
  std::int32_t directed = 0;
  std::int32_t undirected = 0;
  std::int32_t bidirected = 0;
  std::int32_t maxDegree = 0;
};
GraphTally graphTally(const GraphView& graph, std::int32_t n);
bool withinBounds(const EdgeBounds& bounds, const GraphTally& tally);

// Why the chain's moves are not known to connect the set of these bounds on n nodes, or none.
// A bound on directed or undirected edges cuts the empty graph off from graphs that can only be
// reached through more such edges (a single directed or bidirected edge is never an essential
// graph), so those bounds are refused where the set is not shown to be connected; see
// tests/enumeration/connectivity_test.cpp.
std::optional<Problem> boundsProblem(const EdgeBounds& bounds, std::int32_t n);

// The set of essential graphs that a chain moves in: the graphs within its bounds, with the
// counts of its live graph that they read, kept up to date move by move, so that a proposal is
// tested against them from its changes alone. Without a bound (EdgeBounds{}, the one way of
// saying so), every essential graph: it then admits every proposal and counts nothing.
class TargetSet {
 public:
  // Every essential graph.
  TargetSet() = default;
  // For a live graph on n nodes within the bounds.
  TargetSet(const EdgeBounds& bounds, const GraphView& live, std::int32_t n);

  // Whether the live graph with the changes of x - b listed in `writes` stays within the bounds.
  bool admits(std::int32_t x, const EdgeWrite* writes, std::size_t count) const {
    return !bounded_ || admitsBounded(x, writes, count);
  }
  // Counts the changes in, once the candidate has been accepted.
  void accept(std::int32_t x, const EdgeWrite* writes, std::size_t count) {
    if (bounded_) acceptBounded(x, writes, count);
  }

  // The same for changes at pairs anywhere that keep every adjacency (a completed operator's:
  // marks change, the skeleton and so every degree stays).
  bool admitsMarks(const PairWrite* writes, std::size_t count) const {
    return !bounded_ || admitsBoundedMarks(writes, count);
  }
  void acceptMarks(const PairWrite* writes, std::size_t count) {
    if (bounded_) acceptBoundedMarks(writes, count);
  }

  const EdgeBounds& bounds() const { return bounds_; }

 private:
  bool admitsBounded(std::int32_t x, const EdgeWrite* writes, std::size_t count) const;
  void acceptBounded(std::int32_t x, const EdgeWrite* writes, std::size_t count);
  bool admitsBoundedMarks(const PairWrite* writes, std::size_t count) const;
  void acceptBoundedMarks(const PairWrite* writes, std::size_t count);

  // The change of each count that the writes make, and of the degrees of x and of the b's.
  struct Delta {
    std::int32_t edges = 0;
    std::int32_t directed = 0;
    std::int32_t undirected = 0;
    std::int32_t bidirected = 0;
  };
  template <typename Write>
  static Delta deltaOf(const Write* writes, std::size_t count);
  bool admitsDelta(const Delta& delta) const;
  void acceptDelta(const Delta& delta);

  EdgeBounds bounds_;
  bool bounded_ = false;
  std::int32_t limitEdges_ = 0;
  std::int32_t limitDegree_ = 0;
  std::int32_t limitDirected_ = 0;
  std::int32_t limitUndirected_ = 0;
  std::int32_t limitBidirected_ = 0;
  GraphTally tally_;
  std::vector<std::int32_t> degrees_;
};

}  // namespace mvrcg

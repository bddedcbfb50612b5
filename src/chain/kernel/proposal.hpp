#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chain/kernel/kernel.hpp"
#include "chain/random_source.hpp"
#include "graph/graph_matrix.hpp"
#include "graph/graph_view.hpp"
#include "graph/mask_graph.hpp"

namespace mvrcg {

// One edge x - b that a proposal changes, with the code [x][b] had, so that a rejected
// candidate can be turned back into the live graph.
struct EdgeWrite {
  std::int32_t b;
  std::int32_t before;
  std::int32_t after;
};

// A proposal changes one edge, or at most one edge to each neighbour of x: every changed pair
// has x at one end. A completed operator's candidate changes more pairs, found from these.
struct Proposal {
  std::int32_t x = 0;
  std::vector<EdgeWrite> writes;
  const Operator* op = nullptr;  // the drawn operator
};

// A change of the edge a - b anywhere in the graph, with the code [a][b] had: what a completed
// operator's candidate changes.
struct PairWrite {
  std::int32_t a;
  std::int32_t b;
  std::int32_t before;
  std::int32_t after;
};

// The neighbours of x not drawn yet, in increasing order, for each form of the live graph.
class MatrixNeighbours {
 public:
  MatrixNeighbours(const GraphMatrix& graph, std::int32_t x) {
    for (std::int32_t k = 0; k < graph.nodes(); ++k)
      if (graph[x][k] != EDGE_NONE) nodes_.push_back(k);
  }
  std::int32_t count() const { return static_cast<std::int32_t>(nodes_.size()); }
  std::int32_t take(std::int32_t position) {
    const std::int32_t z = nodes_[static_cast<std::size_t>(position)];
    nodes_.erase(nodes_.begin() + position);
    return z;
  }

 private:
  std::vector<std::int32_t> nodes_;
};
inline MatrixNeighbours neighboursToDraw(const GraphMatrix& graph, std::int32_t x) {
  return {graph, x};
}

template <std::size_t W>
class MaskNeighbours {
 public:
  explicit MaskNeighbours(const NodeSet<W>& adjacent) : nodes_(adjacent) {}
  std::int32_t count() const { return nodesIn(nodes_); }
  [[gnu::always_inline]] std::int32_t take(std::int32_t position) {
    const NodeIndex z = nodeAt(nodes_, position);
    eraseNode(nodes_, z);
    return z;
  }

 private:
  NodeSet<W> nodes_;
};
template <std::size_t W>
MaskNeighbours<W> neighboursToDraw(const MaskGraph<W>& graph, NodeIndex x) {
  return MaskNeighbours<W>(graph.adjacent[static_cast<std::size_t>(x)]);
}

// The draws of one transition on n >= 2 nodes, the same for every form of the live graph: x,
// then y until it differs from x, then the operator's position in the kernel's list, then for
// an operator on neighbours how many (1 to x's degree, which must be 2 or more) and which, one
// by one, each a position among the neighbours not drawn yet. The changes go to `proposal`.
// False at the first changed pair that the operator does not apply to; the draws up to there
// are taken all the same. The order and number of draws fix the chain.
template <typename Graph, typename Source>
[[gnu::always_inline]] inline bool drawProposal(const Graph& live, Kernel kernel, Source& random,
                                                Proposal& proposal) {
  const std::int32_t n = live.nodes();
  const std::int32_t x = RandomSource::below(random, n);
  std::int32_t y = RandomSource::below(random, n);
  while (y == x) y = RandomSource::below(random, n);
  const Operator& op = drawnOperator(kernel, RandomSource::below(random, operatorCount(kernel)));
  proposal.x = x;
  proposal.op = &op;
  proposal.writes.clear();
  if (op.reach == OperatorReach::Pair) {
    const std::int32_t before = edgeCode(live, x, y);
    const std::int32_t after = op.rewrite(before);
    if (after == NOT_APPLICABLE) return false;
    proposal.writes.push_back({y, before, after});
    return true;
  }
  auto neighbours = neighboursToDraw(live, x);
  const std::int32_t degree = neighbours.count();
  if (degree < 2) return false;
  const std::int32_t drawCount = RandomSource::below(random, degree) + 1;
  for (std::int32_t d = 0; d < drawCount; ++d) {
    const std::int32_t z = neighbours.take(RandomSource::below(random, degree - d));
    const std::int32_t before = edgeCode(live, x, z);
    const std::int32_t after = op.rewrite(before);
    if (after == NOT_APPLICABLE) return false;
    proposal.writes.push_back({z, before, after});
  }
  return true;
}

// Calls visit(proposal) for every proposal that a transition of `kernel` can draw on `graph`
// and that its operator applies to, whether the candidate is valid or not; a candidate that
// several draws lead to comes once for each. `graph` is any form with nodes() and
// edgeCode(graph, a, b). Operators on neighbours go through every non-empty set of x's
// neighbours, so this is for graphs of few nodes. A completed operator's proposal comes with
// its changes at x, as drawProposal makes it; its candidate is completedCandidate's.
template <typename Graph, typename Visit>
void forEachMove(const Graph& graph, Kernel kernel, Visit&& visit) {
  const std::int32_t n = graph.nodes();
  Proposal proposal;
  std::vector<EdgeWrite> open;  // the neighbours the operator applies to
  for (const std::int32_t number : kernelRow(kernel).operators) {
    const Operator& op = OPERATORS[static_cast<std::size_t>(number)];
    proposal.op = &op;
    for (std::int32_t x = 0; x < n; ++x) {
      proposal.x = x;
      if (op.reach == OperatorReach::Pair) {
        for (std::int32_t y = 0; y < n; ++y) {
          if (y == x) continue;
          const std::int32_t before = edgeCode(graph, x, y);
          const std::int32_t after = op.rewrite(before);
          if (after == NOT_APPLICABLE) continue;
          proposal.writes.assign(1, {y, before, after});
          visit(static_cast<const Proposal&>(proposal));
        }
        continue;
      }
      open.clear();
      std::int32_t degree = 0;
      for (std::int32_t z = 0; z < n; ++z) {
        if (z == x) continue;
        const std::int32_t before = edgeCode(graph, x, z);
        if (before == EDGE_NONE) continue;
        ++degree;
        if (op.rewrite(before) != NOT_APPLICABLE) open.push_back({z, before, op.rewrite(before)});
      }
      if (degree < 2) continue;
      for (std::uint64_t subset = 1; subset < (std::uint64_t{1} << open.size()); ++subset) {
        proposal.writes.clear();
        for (std::size_t k = 0; k < open.size(); ++k)
          if (((subset >> k) & 1) != 0) proposal.writes.push_back(open[k]);
        visit(static_cast<const Proposal&>(proposal));
      }
    }
  }
}

}  // namespace mvrcg

#include "chain/fast_transition.hpp"

#include <array>
#include <bit>
#include <cstddef>

#include "chain/transition.hpp"

namespace mvrcg {

namespace {

// One edge x - b that a proposal changes, with the code [x][b] had, so that a rejected
// candidate can be turned back into the live graph.
struct EdgeWrite {
  std::int32_t b;
  std::int32_t before;
  std::int32_t after;
};

// A proposal changes one edge, or at most one edge to each neighbour of x; every changed pair
// has x at one end.
class Proposal {
 public:
  explicit Proposal(std::int32_t x) : x_(x) {}

  // Changes the edge x - b from `before` to `after`.
  void add(std::int32_t b, std::int32_t before, std::int32_t after) {
    writes_[size_++] = {b, before, after};
  }

  // What the proposal changes, for the validity test.
  LocalChange change() const {
    LocalChange local(x_);
    for (std::size_t w = 0; w < size_; ++w) local.add(writes_[w].b, writes_[w].before, writes_[w].after);
    return local;
  }

  template <typename Graph>
  void makeIn(Graph& graph) const {
    for (std::size_t w = 0; w < size_; ++w) setEdge(graph, x_, writes_[w].b, writes_[w].after);
  }
  void undoIn(MaskGraph& graph) const {
    for (std::size_t w = 0; w < size_; ++w) setEdge(graph, x_, writes_[w].b, writes_[w].before);
  }

 private:
  std::int32_t x_;
  std::array<EdgeWrite, MASK_GRAPH_MAX_NODES> writes_;
  std::size_t size_ = 0;
};

// Operators 6 and 7: the same draws as the neighbour list of tryTransition, whose entry at a
// position is the node at that position of the neighbours not drawn yet. False at the first
// drawn edge that the mark table rejects.
template <typename Source>
bool drawArrowheadChanges(const MaskGraph& live, std::int32_t op, std::int32_t x, Source& random,
                          Proposal& proposal) {
  NodeMask neighbours = live.adjacent[x];
  const std::int32_t degree = nodesIn(neighbours);
  if (degree < 2) return false;
  const std::int32_t drawCount = RandomSource::below(random, degree) + 1;
  for (std::int32_t d = 0; d < drawCount; ++d) {
    const std::int32_t z = nodeAt(neighbours, RandomSource::below(random, degree - d));
    const std::int32_t before = edgeCode(live, x, z);
    const std::int32_t after = markedCode(op, before);
    if (after == EDGE_NONE) return false;
    proposal.add(z, before, after);
    neighbours &= ~nodeBit(z);
  }
  return true;
}

template <typename Source>
bool transition(FastLiveGraph& live, GraphMatrix& liveMatrix, Source& random) {
  if (nodeCount < 2) return false;
  const auto [x, y, op] = drawProposal(random);
  Proposal proposal(x);
  if (op < OP_ADD_ARROWHEADS) {
    const EdgeOperator& edgeOp = EDGE_OPERATORS[op];
    if (edgeCode(live.masks, x, y) != edgeOp.appliesWhen) return false;
    proposal.add(y, edgeOp.appliesWhen, edgeOp.writes);
  } else if (!drawArrowheadChanges(live.masks, op, x, random, proposal)) {
    return false;
  }
  // The candidate is made in place and turned back on rejection, instead of a copy.
  proposal.makeIn(live.masks);
  if (!isEssentialGraph(live.masks, proposal.change(), live.trace(), live.candidateTrace())) {
    proposal.undoIn(live.masks);
    return false;
  }
  live.acceptCandidateTrace();
  proposal.makeIn(liveMatrix);
  return true;
}

}  // namespace

FastLiveGraph::FastLiveGraph(const GraphMatrix& live)
    : masks(maskGraphOf(live)), traces_{essentialGraphTraceOf(masks), EssentialGraphTrace()} {}

bool tryTransition(FastLiveGraph& live, GraphMatrix& liveMatrix, RandomSource& random) {
  return transition(live, liveMatrix, random);
}

bool tryTransition(FastLiveGraph& live, GraphMatrix& liveMatrix, CRandSource& random) {
  return transition(live, liveMatrix, random);
}

}  // namespace mvrcg

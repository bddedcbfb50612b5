#include "chain/fast_transition.hpp"

#include <cstddef>

#include "chain/transition.hpp"

namespace mvrcg {

namespace {

// A proposal changes one edge, or at most one edge to each neighbour of x; every changed pair
// has x at one end. Its changes go to the live graph's list, emptied here.
template <std::size_t W>
class Proposal {
 public:
  Proposal(NodeIndex x, std::vector<EdgeWrite>& writes) : x_(x), writes_(writes) {
    writes_.clear();
  }

  // Changes the edge x - b from `before` to `after`.
  void add(NodeIndex b, std::int32_t before, std::int32_t after) {
    writes_.push_back({b, before, after});
  }

  // What the proposal changes, for the validity test.
  LocalChange<W> change() const {
    LocalChange<W> local(x_);
    for (const EdgeWrite& write : writes_) local.add(write.b, write.before, write.after);
    return local;
  }

  void makeIn(MaskGraph<W>& graph) const {
    for (const EdgeWrite& write : writes_) setEdge(graph, x_, write.b, write.after);
  }
  void undoIn(MaskGraph<W>& graph) const {
    for (const EdgeWrite& write : writes_) setEdge(graph, x_, write.b, write.before);
  }

 private:
  NodeIndex x_;
  std::vector<EdgeWrite>& writes_;
};

// Operators 6 and 7: the same draws as the neighbour list of tryTransition, whose entry at a
// position is the node at that position of the neighbours not drawn yet. False at the first
// drawn edge that the mark table rejects.
template <std::size_t W, typename Source>
bool drawArrowheadChanges(const MaskGraph<W>& live, std::int32_t op, NodeIndex x, Source& random,
                          Proposal<W>& proposal) {
  NodeSet<W> neighbours = live.adjacent[static_cast<std::size_t>(x)];
  const std::int32_t degree = nodesIn(neighbours);
  if (degree < 2) return false;
  const std::int32_t drawCount = RandomSource::below(random, degree) + 1;
  for (std::int32_t d = 0; d < drawCount; ++d) {
    const NodeIndex z = nodeAt(neighbours, RandomSource::below(random, degree - d));
    const std::int32_t before = edgeCode(live, x, z);
    const std::int32_t after = markedCode(op, before);
    if (after == EDGE_NONE) return false;
    proposal.add(z, before, after);
    eraseNode(neighbours, z);
  }
  return true;
}

// The whole set of essential graphs.
struct Unrestricted {
  static bool admits(NodeIndex, const EdgeWrite*, std::size_t) { return true; }
  static void accept(NodeIndex, const EdgeWrite*, std::size_t) {}
};

template <std::size_t W, typename Source, typename Target>
bool transition(FastLiveGraph<W>& live, Source& random, Kernel kernel, Target& target) {
  const NodeIndex n = live.masks.nodes();
  if (n < 2) return false;
  const auto [x, y, op] = drawProposal(random, n, operatorCount(kernel));
  Proposal<W> proposal(x, live.writes);
  if (op < OP_ADD_ARROWHEADS) {
    const EdgeOperator& edgeOp = EDGE_OPERATORS[op];
    if (edgeCode(live.masks, x, y) != edgeOp.appliesWhen) return false;
    proposal.add(y, edgeOp.appliesWhen, edgeOp.writes);
  } else if (op > OP_REMOVE_ARROWHEADS) {
    const std::int32_t before = edgeCode(live.masks, x, y);
    const std::int32_t after = pairChangeCode(op, before);
    if (after == EDGE_NONE) return false;
    proposal.add(y, before, after);
  } else if (!drawArrowheadChanges(live.masks, op, x, random, proposal)) {
    return false;
  }
  if (!target.admits(x, live.writes.data(), live.writes.size())) return false;
  // The candidate is made in place and turned back on rejection, instead of a copy.
  proposal.makeIn(live.masks);
  if (!isEssentialGraphAfter(live.masks, proposal.change(), live.trace(), live.candidateTrace(),
                             live.workspace)) {
    proposal.undoIn(live.masks);
    return false;
  }
  live.acceptCandidateTrace();
  target.accept(x, live.writes.data(), live.writes.size());
  return true;
}

}  // namespace

template <std::size_t W>
FastLiveGraph<W>::FastLiveGraph(const GraphMatrix& live)
    : masks(maskGraphOf<W>(live)),
      workspace(live.nodes()),
      traces_{essentialGraphTraceOf(masks), EssentialGraphTrace<W>(live.nodes())} {}

template <std::size_t W>
FastLiveGraph<W>::FastLiveGraph(NodeIndex n)
    : masks(n), workspace(n), traces_{essentialGraphTraceOf(masks), EssentialGraphTrace<W>(n)} {}

#define MVRCG_DEFINE_FAST_TRANSITION(Source)                                                     \
  template <std::size_t W>                                                                       \
  bool tryTransition(FastLiveGraph<W>& live, Source& random, Kernel kernel) {                    \
    Unrestricted everything;                                                                     \
    return transition(live, random, kernel, everything);                                         \
  }                                                                                              \
  template <std::size_t W>                                                                       \
  bool tryTransition(FastLiveGraph<W>& live, Source& random, Kernel kernel, TargetSet& target) { \
    return transition(live, random, kernel, target);                                             \
  }
MVRCG_FOR_EACH_SOURCE(MVRCG_DEFINE_FAST_TRANSITION)
#undef MVRCG_DEFINE_FAST_TRANSITION

#define MVRCG_INSTANTIATE_SOURCE(Source, W)                           \
  template bool tryTransition<W>(FastLiveGraph<W>&, Source&, Kernel); \
  template bool tryTransition<W>(FastLiveGraph<W>&, Source&, Kernel, TargetSet&);
#define MVRCG_INSTANTIATE(W)       \
  template class FastLiveGraph<W>; \
  MVRCG_FOR_EACH_SOURCE(MVRCG_INSTANTIATE_SOURCE, W)
MVRCG_FOR_EACH_MASK_WIDTH(MVRCG_INSTANTIATE)
#undef MVRCG_INSTANTIATE
#undef MVRCG_INSTANTIATE_SOURCE

}  // namespace mvrcg

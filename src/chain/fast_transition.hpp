#pragma once

#include "chain/random_source.hpp"
#include "essential/fast_validity.hpp"
#include "graph/graph_matrix.hpp"
#include "graph/mask_graph.hpp"

namespace mvrcg {

// The live graph of a chain on at most MASK_GRAPH_MAX_NODES nodes, in the forms that the fast
// transition works on: its mask form and the trace of its essential graph, with room for a
// candidate's trace, which takes the live one's place when the candidate is accepted.
class FastLiveGraph {
 public:
  // From a live graph, which like every state of a chain is a valid essential graph.
  explicit FastLiveGraph(const GraphMatrix& live);

  MaskGraph masks;

  const EssentialGraphTrace& trace() const { return traces_[live_]; }
  EssentialGraphTrace& candidateTrace() { return traces_[1 - live_]; }
  void acceptCandidateTrace() { live_ = 1 - live_; }

 private:
  EssentialGraphTrace traces_[2];
  std::size_t live_ = 0;
};

// tryTransition over the fast forms of the live graph: the same draws, the same decision and
// the same cells written. `live` and `liveMatrix` hold the same graph, and an accepted change
// is written into both; once the traces have grown to their size, nothing is allocated.
bool tryTransition(FastLiveGraph& live, GraphMatrix& liveMatrix, RandomSource& random);
// The same, drawing from the C library's sequence without a virtual call per draw.
bool tryTransition(FastLiveGraph& live, GraphMatrix& liveMatrix, CRandSource& random);

}  // namespace mvrcg

#include "chain/chain.hpp"

#include "chain/transition.hpp"

namespace mvrcg {

namespace {

// The fast forms when the chain has them, the matrix routines otherwise; the source's own type
// is kept so that the sampling run's draws need no virtual call.
template <typename Source>
bool stepOn(std::optional<FastLiveGraph>& fast, GraphMatrix& live, Source& random) {
  if (fast) return tryTransition(*fast, live, random);
  return tryTransition(live, random);
}

}  // namespace

Chain::Chain() : Chain(GraphMatrix()) {}

Chain::Chain(const GraphMatrix& start) : live_(copyGraph(start)) {
  if (nodeCount <= MASK_GRAPH_MAX_NODES) fast_.emplace(live_);
}

bool Chain::step(RandomSource& random) { return stepOn(fast_, live_, random); }

bool Chain::step(CRandSource& random) { return stepOn(fast_, live_, random); }

}  // namespace mvrcg

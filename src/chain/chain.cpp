#include "chain/chain.hpp"

#include "chain/transition.hpp"

namespace mvrcg {

Chain::Chain() {
  if (nodeCount <= MASK_GRAPH_MAX_NODES) fast_.emplace(live_);
}

Chain::Chain(const GraphMatrix& start) : live_(copyGraph(start)) {
  if (nodeCount <= MASK_GRAPH_MAX_NODES) fast_.emplace(live_);
}

bool Chain::step(RandomSource& random) {
  if (fast_) return tryTransition(*fast_, live_, random);
  return tryTransition(live_, random);
}

bool Chain::step(CRandSource& random) {
  if (fast_) return tryTransition(*fast_, live_, random);
  return tryTransition(live_, random);
}

}  // namespace mvrcg

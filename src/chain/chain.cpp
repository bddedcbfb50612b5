#include "chain/chain.hpp"

#include "chain/fast_transition.hpp"
#include "chain/transition.hpp"

namespace mvrcg {

Chain::Chain() {
  if (nodeCount <= MASK_GRAPH_MAX_NODES) liveMasks_.emplace();
}

bool Chain::step(RandomSource& random) {
  if (liveMasks_) return tryTransition(*liveMasks_, live_, random);
  return tryTransition(live_, random);
}

}  // namespace mvrcg

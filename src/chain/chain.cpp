#include "chain/chain.hpp"

#include "chain/transition.hpp"

namespace mvrcg {

Chain::Chain(const GraphMatrix& start) : live_(copyGraph(start)) {}

bool Chain::step(RandomSource& random) { return tryTransition(live_, random); }

}  // namespace mvrcg

#include "chain/chain.hpp"

#include "chain/transition.hpp"

namespace mvrcg {

bool Chain::step(RandomSource& random) { return tryTransition(live_, random); }

}  // namespace mvrcg

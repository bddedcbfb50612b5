#pragma once

#include <cstdint>

#include "chain/operator_table.hpp"
#include "chain/random_source.hpp"
#include "chain/target_set.hpp"
#include "graph/graph_matrix.hpp"

namespace mvrcg {

// The draws that open every transition on n >= 2 nodes: x, then y until it differs from x, then
// the operator number.
struct ProposalDraw {
  std::int32_t x;
  std::int32_t y;
  std::int32_t op;
};
template <typename Source>
[[gnu::always_inline]] inline ProposalDraw drawProposal(Source& random, std::int32_t n,
                                                        std::int32_t operators = OPERATOR_COUNT) {
  const std::int32_t x = RandomSource::below(random, n);
  std::int32_t y = RandomSource::below(random, n);
  while (y == x) y = RandomSource::below(random, n);
  return {x, y, RandomSource::below(random, operators)};
}

// One transition of the chain: draws x, y and an operator from `random`, builds the proposed
// change on a copy of `live`, and writes it into `live` only if the copy is still an essential
// graph. True exactly when `live` was changed. The order and number of draws fix the chain.
// One overload for every source of MVRCG_FOR_EACH_SOURCE; a generator's own type draws without
// a virtual call. `kernel` picks the operators drawn from.
#define MVRCG_DECLARE_TRANSITION(Source) \
  bool tryTransition(GraphMatrix& live, Source& random, Kernel kernel = Kernel::Local);
MVRCG_FOR_EACH_SOURCE(MVRCG_DECLARE_TRANSITION)
#undef MVRCG_DECLARE_TRANSITION

// The same restricted to `target`: a candidate outside it is rejected after the draws and
// before the validity test; `target` hears of every accepted move.
#define MVRCG_DECLARE_RESTRICTED_TRANSITION(Source) \
  bool tryTransition(GraphMatrix& live, Source& random, Kernel kernel, TargetSet& target);
MVRCG_FOR_EACH_SOURCE(MVRCG_DECLARE_RESTRICTED_TRANSITION)
#undef MVRCG_DECLARE_RESTRICTED_TRANSITION

}  // namespace mvrcg

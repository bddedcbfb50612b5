#pragma once

#include <cstdint>

#include "chain/chain.hpp"
#include "chain/random_source.hpp"
#include "graph/graph_matrix.hpp"

namespace mvrcg {

// Samples `first` to `end` - 1 of a chain that stands at sample `first`: before each,
// `transitions` steps of `chain` drawing from `random`, counted in `accepted` and `proposed`,
// then `sampled(index, graph)` with the live graph. `stopRequested()` is asked before every
// sample and every step and ends the chain there, so that the steps since the last sample are
// the only ones lost; `stepped(accepted)` hears of every step after the counts have grown. The
// sampler's files and the Python module's arrays are both taken through this, so that one seed
// gives both the same graphs.
template <typename Source, typename StopRequested, typename Stepped, typename Sampled>
void takeChainSamples(Chain& chain, Source& random, std::int64_t first, std::int64_t end,
                      std::int32_t transitions, std::int64_t& accepted, std::int64_t& proposed,
                      StopRequested&& stopRequested, Stepped&& stepped, Sampled&& sampled) {
  for (std::int64_t i = first; i < end; ++i) {
    if (stopRequested()) return;
    for (std::int32_t t = 0; t < transitions; ++t) {
      if (stopRequested()) return;
      const bool taken = chain.step(random);
      if (taken) ++accepted;
      ++proposed;
      stepped(taken);
    }
    sampled(i, chain.view());
  }
}

}  // namespace mvrcg

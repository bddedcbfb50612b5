#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "chain/chain.hpp"
#include "chain/random_source.hpp"
#include "chain/transition.hpp"
#include "support/graph_builder.hpp"

namespace mvrcg::testing {

// Runs a Chain and the reference transition on a copy of its live graph side by side from the
// same seed, and requires the same decision, the same live graph and the same state of the
// random source after every step, with the proposals of `kernel`. Returns the number of
// accepted steps.
inline int expectChainFollowsTheReference(std::int32_t n, std::uint32_t seed, int steps,
                                          Kernel kernel = Kernel::Local) {
  Chain chain(n, kernel);
  GraphMatrix reference(n);
  CRandSource chainRandom(seed);
  CRandSource referenceRandom(seed);
  int accepted = 0;
  for (int step = 0; step < steps; ++step) {
    const bool chainAccepted = chain.step(chainRandom);
    const bool referenceAccepted = tryTransition(reference, referenceRandom, kernel);
    EXPECT_EQ(chainAccepted, referenceAccepted)
        << "n " << n << " seed " << seed << " step " << step;
    EXPECT_EQ(chain.graph(), reference)
        << "n " << n << " seed " << seed << " step " << step << ": " << edgesOf(reference);
    CRandSource chainNext = chainRandom;
    CRandSource referenceNext = referenceRandom;
    EXPECT_EQ(chainNext.next(), referenceNext.next())
        << "n " << n << " seed " << seed << " step " << step;
    if (::testing::Test::HasFailure()) return accepted;
    accepted += chainAccepted ? 1 : 0;
  }
  return accepted;
}

}  // namespace mvrcg::testing

/*
 * Adds up the bytes that one chain needs, multiplies them by the number of chains and compares the
 * total with the available memory.
 */
#include "sampler/run_memory.hpp"

#include <cstdint>

#include "chain/chain.hpp"
#include "common/memory_budget.hpp"
#include "graph/graph_matrix.hpp"
#include "run/layouts/layout_type.hpp"
#include "sampler/chain_run.hpp"

namespace mvrcg {

std::optional<Problem> nodeCountProblem(const RunSettings& settings, bool resuming) {
  const std::int32_t n = settings.nVars;
  // Comes before the size formulas, which take n as a node count; zero passes.
  if (n < 0)
    return problemOf(ProblemKind::Argument,
                     "n_vars must not be negative, got " + std::to_string(n));
  ByteCount perChain = sizeof(ChainRun) + chainBytes(n);
  if (n <= HANDOFF_MAX_NODES) perChain += handoffBytes(n);
  perChain += layoutType(settings.layout).writerBytes(n);
  // A resumed chain's last sample is held as a separate graph besides the chain's own storage.
  if (resuming) perChain += sizeof(GraphMatrix) + GraphMatrix::allocatedBytes(n);
  const std::uint32_t chains = settings.chains;
  return memoryProblem(chainGraphsSubject(chains, n), perChain * chains, memoryAvailable());
}

}  // namespace mvrcg

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/problem.hpp"
#include "graph/graph_matrix.hpp"
#include "run/run_record.hpp"

namespace mvrcg {

// The longest elapsed time a record may hold: a century, far beyond any run, and far enough
// below the 64-bit range that the sessions still to come cannot carry the count past it.
inline constexpr std::int64_t LONGEST_ELAPSED_MILLISECONDS = 100LL * 366 * 24 * 3600 * 1000;

// Why the run of `record`, read and checked in itself by readRunRecord, cannot be continued from
// where the record says it stands, or none: every chain's counts must be those of its samples
// (proposed = samplesCompleted * n_itsBetweenSamples, accepted <= proposed), its generator a
// state the generator can be in, the elapsed time within LONGEST_ELAPSED_MILLISECONDS, and no
// path may hold a NUL byte, which no file name can.
std::optional<Problem> continuationProblem(const RunRecord& record);

// Why `live`, read back from the last sample file of chain `chainId`, cannot be the live graph
// that the chain continues from, or none: the chain only ever stands on valid essential graphs
// within the run's bounds.
std::optional<Problem> liveGraphProblem(std::uint32_t chainId, const GraphMatrix& live,
                                        const EdgeBounds& bounds);

// Why `live`, the last counted sample of `chain`, and the chain's counts are not those that the
// last counted row of its statistics table (with --statistics) tells, or none: the row of a
// sample holds the transitions proposed so far and the graph's edge counts, so a record whose
// last graph, sample count or proposed count was changed is caught here. A chain that has
// accepted no transition yet still stands on its start: the empty graph unless the run started
// from another with --start.
std::optional<Problem> lastSampleFitProblem(const RunSettings& settings, const ChainRecord& chain,
                                            const GraphMatrix& live);

}  // namespace mvrcg

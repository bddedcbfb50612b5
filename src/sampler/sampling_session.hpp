#pragma once

#include <ostream>
#include <vector>

#include "graph/graph_matrix.hpp"
#include "run/run_record.hpp"
#include "sampler/sampler_arguments.hpp"
#include "sampler/stop_signals.hpp"

namespace mvrcg {

// Runs the chains of `record` from where they stand, each from its live graph in `liveGraphs`
// (none: from the empty graph), to the end or to a stop, and keeps the record up to date on the
// way; the transcript goes to `out` (with --quiet only the seed, ratio and time lines), failures to
// `err`. Returns the exit status.
int runSession(RunRecord record, const RunDisplay& display, std::vector<GraphMatrix> liveGraphs,
               const StopSignals& signals, std::ostream& out, std::ostream& err);

}  // namespace mvrcg

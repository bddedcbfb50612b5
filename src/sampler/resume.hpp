#pragma once

#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "graph/graph_matrix.hpp"
#include "run/run_settings.hpp"
#include "sampler/sampler_arguments.hpp"
#include "sampler/stop_signals.hpp"

namespace mvrcg {

// --resume: the run of the record, checked against the files on disk, from its chains' last
// samples on disk. Status 1 when the record or the files refuse it, or another process runs it.
int resume(const ResumeRun& request, const StopSignals& signals, std::ostream& out,
           std::ostream& err);

// --start RECORD: for each chain of the run, the last sample of the chain of the same id in the
// earlier run of RECORD, found beside it in whatever layout it kept, checked to be a valid
// essential graph on the run's nodes; or why there is none.
Result<std::vector<GraphMatrix>> startGraphsOf(const RunSettings& settings);

}  // namespace mvrcg

#pragma once

#include <ostream>

#include "run/run_arguments.hpp"
#include "sampler/stop_signals.hpp"

namespace mvrcg {

// --resume: the run of the record, checked against the files on disk, from its chains' last
// samples on disk. Status 1 when the record or the files refuse it, or another process runs it.
int resume(const ResumeRun& request, const StopSignals& signals, std::ostream& out,
           std::ostream& err);

}  // namespace mvrcg

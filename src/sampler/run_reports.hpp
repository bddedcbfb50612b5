#pragma once

#include <ostream>
#include <string>

#include "run/run_record.hpp"
#include "sampler/stopwatch.hpp"
#include "sampler/supervisor.hpp"

namespace mvrcg {

// The end of a run that a signal or a failed write stopped: the record says so and why
// (`reason`), and standard error says what stopped it (`cause`) and how to go on, also when the
// record cannot be written then. Returns `status`.
int reportStop(Supervisor& supervisor, RunRecord& record, const std::string& cause,
               const std::string& reason, int status, std::ostream& err);

// The end of a run whose every sample is safe: "Sampling=>Done" on `chatter`, the ratio lines
// and the time on `out`, the summary files and the record that says "complete". Returns the exit
// status.
int reportCompletion(Supervisor& supervisor, RunRecord& record, const Stopwatch& stopwatch,
                     std::ostream& chatter, std::ostream& out, std::ostream& err);

}  // namespace mvrcg

#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "run/run_arguments.hpp"

namespace mvrcg {

// The whole sampling run for the command-line arguments (without the program name). The
// transcript goes to `out`, failures to `err`; the result is the process's exit status.
int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// Refuses a node count whose graphs cannot exist or cannot fit the memory available, before
// anything is allocated: per chain its graphs and working storage, the sample hand-off's ring,
// a sample's matrix text in the per-sample files, and a live graph read back on `resuming`.
std::optional<std::string> nodeCountProblem(const RunSettings& settings, bool resuming);

}  // namespace mvrcg

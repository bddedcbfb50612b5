#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace mvrcg {

// The whole summary for the command-line arguments (without the program name): the report
// goes to `out`, failures to `err`; the result is the process's exit status: 0 when every
// sample was read and every requested file written (warnings about mixing included), 1 when a
// sample file is missing or malformed or an output file cannot be written, 2 for a wrong
// command line.
int runSummary(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace mvrcg

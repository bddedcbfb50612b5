#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace mvrcg::tools {

// mvrcg-enumerate for the command-line arguments (without the program name): without --list,
// the number of essential graphs on n nodes and the exact uniform mean of every statistic that
// mvrcg-summary reports, as a fraction and a decimal; with --list, every essential graph in one
// line, in the order of their indices. The report goes to `out`, a wrong command line to `err`;
// the result is the exit status: 0 (also after --help and --version), or 2 for a wrong
// command line.
int runEnumerate(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace mvrcg::tools

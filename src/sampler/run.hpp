#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace mvrcg {

// The whole sampling run for the command-line arguments (without the program name). The
// transcript goes to `out`, failures to `err`; the result is the process's exit status.
int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// Refuses a node count whose graphs cannot exist or cannot fit this machine's memory, before
// anything is allocated.
std::optional<std::string> nodeCountProblem(std::int32_t nVars, std::uint32_t chains);

}  // namespace mvrcg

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

}  // namespace mvrcg

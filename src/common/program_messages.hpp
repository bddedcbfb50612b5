#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace mvrcg {

// What every executable of the project shares on its command line: the line of --version, the
// style of its messages and the exit status of a wrong command line.

// The exit status after a wrong command line, whose problem and usage go to standard error.
inline constexpr int USAGE_ERROR_STATUS = 2;

// "NAME VERSION", the one line that --version prints.
inline std::string versionLine(std::string_view program) {
  return std::string(program) + " " + MVRCG_VERSION;
}

// One message on `err` as "program: what went wrong".
inline void reportProblem(std::ostream& err, std::string_view program, std::string_view message) {
  err << program << ": " << message << std::endl;
}

}  // namespace mvrcg

#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "counting/count_run.hpp"

namespace mvrcg::testing {

// What a run of mvrcg-count's command gives: its exit status and both streams.
struct CountOutcome {
  int status;
  std::string out;
  std::string err;
};

inline CountOutcome count(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  const int status = runCount(arguments, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace mvrcg::testing

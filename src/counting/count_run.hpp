#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace mvrcg {

// mvrcg-count with these arguments (without the program name): the estimate, its standard
// error, its 95 % interval, the levels and the time on `out`; problems on `err`. Returns the
// exit status.
int runCount(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace mvrcg

#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <variant>

#include "common/problem.hpp"

namespace mvrcg {

// The whole content of the file at `path`, or why it could not be read (the system's reason,
// at line 0). A folder, which opens but cannot be read, is refused like a missing file. At most
// `largest` bytes are read: a caller that bounds what it takes asks for one more and tells a
// larger file by the length.
Result<std::string> readWholeFile(const std::string& path,
                                  std::size_t largest = std::numeric_limits<std::size_t>::max());

}  // namespace mvrcg

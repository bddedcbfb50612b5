#pragma once

#include <string>
#include <variant>

#include "common/file_error.hpp"

namespace mvrcg {

// The whole content of the file at `path`, or why it could not be read (the system's reason,
// at line 0). A folder, which opens but cannot be read, is refused like a missing file.
std::variant<std::string, FileError> readWholeFile(const std::string& path);

}  // namespace mvrcg

#pragma once

#include <string>
#include <variant>

namespace mvrcg {

// Why a file could not be read: the system's reason, as strerror gives it.
struct UnreadableFile {
  std::string reason;
};

// The whole content of the file at `path`. A folder, which opens but cannot be read, is
// refused like a missing file.
std::variant<std::string, UnreadableFile> readWholeFile(const std::string& path);

}  // namespace mvrcg

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mvrcg {

// Why writing an output file failed, with the path it concerns, ready for standard error.
struct FileError {
  std::string path;
  std::string reason;
};

// Creates or truncates the file at `path` and writes `text` to it. The open, every write and the
// close are checked: a missing folder, a refused permission or a full disk all come back as an
// error instead of a silently lost file.
std::optional<FileError> writeTextFile(const std::string& path, std::string_view text);

// "cannot write PATH: REASON", the one form in which output failures reach standard error.
std::string describe(const FileError& error);

}  // namespace mvrcg

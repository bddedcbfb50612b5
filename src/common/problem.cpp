#include "common/problem.hpp"

#include <cerrno>
#include <cstring>

namespace mvrcg {

std::string describe(const FileError& error) {
  if (error.line > 0) return error.path + ":" + std::to_string(error.line) + ": " + error.message;
  return (error.access == FileAccess::Read ? "cannot read " : "cannot write ") + error.path + ": " +
         error.message;
}

FileError readErrorFromErrno(const std::string& path) {
  return {FileAccess::Read, path, 0, std::strerror(errno)};
}

FileError writeErrorFromErrno(const std::string& path) {
  return {FileAccess::Write, path, 0, std::strerror(errno)};
}

}  // namespace mvrcg

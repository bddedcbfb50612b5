#pragma once

#include <cstddef>
#include <string>

namespace mvrcg {

// Whether a file was being read or written when it failed.
enum class FileAccess { Read, Write };

// What went wrong with a file, the one error value of every reader and writer: the file, the
// line of its content at fault (counted from 1; 0 when the file as a whole could not be read or
// written), and what is wrong there, in a phrase.
struct FileError {
  FileAccess access;
  std::string path;
  std::size_t line = 0;
  std::string message;

  bool operator==(const FileError&) const = default;
};

// "PATH:LINE: MESSAGE" for a fault at a line; otherwise "cannot read PATH: MESSAGE" or
// "cannot write PATH: MESSAGE", the forms in which file failures reach standard error.
std::string describe(const FileError& error);

// The error of the last failed call on `path`, from errno.
FileError readErrorFromErrno(const std::string& path);
FileError writeErrorFromErrno(const std::string& path);

}  // namespace mvrcg

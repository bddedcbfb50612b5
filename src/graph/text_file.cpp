#include "graph/text_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace mvrcg {

std::optional<FileError> writeTextFile(const std::string& path, std::string_view text) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return FileError{path, std::strerror(errno)};
  const std::size_t written = std::fwrite(text.data(), 1, text.size(), file);
  const int writeErrno = errno;
  const bool writeFailed = written != text.size() || std::ferror(file) != 0;
  // fclose flushes the buffer, so a full disk often shows up only here.
  const bool closeFailed = std::fclose(file) != 0;
  if (writeFailed) return FileError{path, std::strerror(writeErrno)};
  if (closeFailed) return FileError{path, std::strerror(errno)};
  return std::nullopt;
}

std::string describe(const FileError& error) {
  return "cannot write " + error.path + ": " + error.reason;
}

}  // namespace mvrcg

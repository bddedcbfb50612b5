/*
 * Reads a file in 64 KiB blocks into one string, with the handle closed on every way out.
 */
#include "graph/whole_file.hpp"

#include <cstdio>
#include <memory>

namespace mvrcg {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::variant<std::string, FileError> readWholeFile(const std::string& path) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return readErrorFromErrno(path);
  std::string text;
  char buffer[1 << 16];
  // A count of zero ends the loop at the end of the file and on a read error alike, so ferror must
  // tell them apart afterwards.
  while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, file.get()))
    text.append(buffer, count);
  // A folder opens, and only the first read fails.
  if (std::ferror(file.get())) return readErrorFromErrno(path);
  return text;
}

}  // namespace mvrcg

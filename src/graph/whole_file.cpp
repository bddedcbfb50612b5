/*
 * Reads a file in binary through C stdio, in pieces of up to 64 KiB, until it ends, a read fails
 * or the limit is reached.
 */
#include "graph/whole_file.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace mvrcg {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

Result<std::string> readWholeFile(const std::string& path, std::size_t largest) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return readProblemFromErrno(path);
  std::string text;
  char buffer[1 << 16];
  while (text.size() < largest) {
    // With a limit of 100000, after a full first piece of 65536 the second asks for 34464 bytes.
    const std::size_t count =
        std::fread(buffer, 1, std::min(sizeof buffer, largest - text.size()), file.get());
    if (count == 0) break;
    text.append(buffer, count);
  }
  // A folder opens, and only the first read fails.
  if (std::ferror(file.get())) return readProblemFromErrno(path);
  return text;
}

}  // namespace mvrcg

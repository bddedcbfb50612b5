#include "graph/whole_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace mvrcg {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::variant<std::string, UnreadableFile> readWholeFile(const std::string& path) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return UnreadableFile{std::strerror(errno)};
  std::string text;
  char buffer[1 << 16];
  while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, file.get()))
    text.append(buffer, count);
  // A folder opens, and only the first read fails.
  if (std::ferror(file.get())) return UnreadableFile{std::strerror(errno)};
  return text;
}

}  // namespace mvrcg

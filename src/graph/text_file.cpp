#include "graph/text_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace mvrcg {

namespace {

FileError errorFor(const std::string& path, int errorNumber) {
  return FileError{path, std::strerror(errorNumber)};
}

// The permissions that creating the file directly would give it: 0666 less the umask. Read
// once, since reading the umask means setting it for a moment.
mode_t creationMode() {
  static const mode_t mode = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
  }();
  return mode;
}

}  // namespace

// The text goes to a fresh temporary file beside the target and is renamed over it only once
// written and closed, so a reader, a stopped run or a crash sees the whole file or none.
std::optional<FileError> writeTextFile(const std::string& path, std::string_view text) {
  std::string temporary = path + ".tmp-XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) return errorFor(path, errno);
  temporary = name.data();

  std::optional<FileError> error;
  if (fchmod(descriptor, creationMode()) != 0) error = errorFor(path, errno);
  std::size_t done = 0;
  while (!error && done < text.size()) {
    const ssize_t written = ::write(descriptor, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      error = errorFor(path, errno);
    } else {
      done += static_cast<std::size_t>(written);
    }
  }
  if (::close(descriptor) != 0 && !error) error = errorFor(path, errno);
  if (!error && std::rename(temporary.c_str(), path.c_str()) != 0) error = errorFor(path, errno);
  if (error) ::unlink(temporary.c_str());
  return error;
}

std::string describe(const FileError& error) {
  return "cannot write " + error.path + ": " + error.reason;
}

}  // namespace mvrcg

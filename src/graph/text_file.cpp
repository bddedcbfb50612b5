#include "graph/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace mvrcg {

namespace {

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

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int descriptor, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t written = ::write(descriptor, data + done, size - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

std::optional<Problem> syncFolderOf(const std::string& path) {
  const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return writeProblemFromErrno(path);
  std::optional<Problem> error;
  if (::fsync(folder) != 0) error = writeProblemFromErrno(path);
  ::close(folder);
  return error;
}

std::optional<Problem> outputPathProblem(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return std::nullopt;  // a new file, or none can be
  if (S_ISREG(status.st_mode)) return std::nullopt;
  const char* kind = S_ISDIR(status.st_mode)    ? "a folder"
                     : S_ISLNK(status.st_mode)  ? "a symbolic link"
                     : S_ISFIFO(status.st_mode) ? "a FIFO"
                     : S_ISSOCK(status.st_mode) ? "a socket"
                                                : "a device";
  return Problem{
      ProblemKind::Write, path, 0,
      std::string("it is ") + kind + ", not a regular file (an output must be one or not exist)"};
}

std::optional<Problem> writeTextFile(const std::string& path, std::string_view text,
                                     Durability durability) {
  if (auto problem = outputPathProblem(path)) return problem;
  std::string temporary = path + std::string(TEMPORARY_MARK) + "XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  const int descriptor = mkostemp(name.data(), O_CLOEXEC);
  if (descriptor < 0) return writeProblemFromErrno(path);
  temporary = name.data();

  std::optional<Problem> error;
  if (fchmod(descriptor, creationMode()) != 0 || !writeAll(descriptor, text.data(), text.size()) ||
      (durability == Durability::Synced && ::fsync(descriptor) != 0))
    error = writeProblemFromErrno(path);
  if (::close(descriptor) != 0 && !error) error = writeProblemFromErrno(path);
  if (!error && std::rename(temporary.c_str(), path.c_str()) != 0)
    error = writeProblemFromErrno(path);
  if (error) ::unlink(temporary.c_str());
  if (!error && durability == Durability::Synced) error = syncFolderOf(path);
  return error;
}

}  // namespace mvrcg

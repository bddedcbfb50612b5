/*
 * Puts text in a file by way of a temporary in the same folder that is renamed over the target at
 * the end. ReplacingFile goes from open through any number of writes to one commit; the first
 * error on the way is kept and makes commit remove the temporary instead of renaming it. The
 * descriptor doubles as the state: once it is -1, the destructor has nothing to clean up.
 */
#include "graph/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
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
  // For "a/b" the folder is "a", for "/b" it is "/", and for "b" it is ".".
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int descriptor, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t written = ::write(descriptor, data + done, size - done);
    // A signal that interrupts before anything is written is no failure: done is unchanged, so the
    // same bytes are tried again.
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
  // lstat looks at a symbolic link itself rather than at its target, so a link to a regular file
  // is refused too.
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

Result<ReplacingFile> ReplacingFile::open(const std::string& path) {
  if (auto problem = outputPathProblem(path)) return *std::move(problem);
  std::string temporary = path + std::string(TEMPORARY_MARK) + "XXXXXX";
  // mkostemp replaces the six X in place, so it needs a writable, zero-terminated buffer.
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  const int descriptor = mkostemp(name.data(), O_CLOEXEC);
  if (descriptor < 0) return writeProblemFromErrno(path);
  ReplacingFile file(path, name.data(), descriptor);
  // mkostemp gives access to the owner alone. A failure here stays in error_, for commit to
  // report.
  if (fchmod(descriptor, creationMode()) != 0) file.error_ = writeProblemFromErrno(path);
  return file;
}

ReplacingFile::ReplacingFile(std::string path, std::string temporary, int descriptor)
    : path_(std::move(path)), temporary_(std::move(temporary)), descriptor_(descriptor) {}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)),
      descriptor_(std::exchange(other.descriptor_, -1)),
      error_(std::move(other.error_)) {}

// A file dropped before its commit: the temporary goes.
ReplacingFile::~ReplacingFile() {
  if (descriptor_ < 0) return;
  ::close(descriptor_);
  ::unlink(temporary_.c_str());
}

void ReplacingFile::write(std::string_view text) {
  if (!error_ && !writeAll(descriptor_, text.data(), text.size()))
    error_ = writeProblemFromErrno(path_);
}

std::optional<Problem> ReplacingFile::commit(Durability durability) {
  if (!error_ && durability == Durability::Synced && ::fsync(descriptor_) != 0)
    error_ = writeProblemFromErrno(path_);
  // The descriptor is -1 before close runs, so the destructor neither closes it again nor unlinks.
  // Close runs even after an error, and may itself report a late write failure.
  if (::close(std::exchange(descriptor_, -1)) != 0 && !error_)
    error_ = writeProblemFromErrno(path_);
  if (!error_ && std::rename(temporary_.c_str(), path_.c_str()) != 0)
    error_ = writeProblemFromErrno(path_);
  if (error_) {
    ::unlink(temporary_.c_str());
    return error_;
  }
  // The new file is already in place here, so an error from the folder's flush does not bring the
  // old one back.
  if (durability == Durability::Synced) return syncFolderOf(path_);
  return std::nullopt;
}

std::optional<Problem> writeTextFile(const std::string& path, std::string_view text,
                                     Durability durability) {
  auto file = ReplacingFile::open(path);
  if (!file) return std::move(file).problem();
  file->write(text);
  return file->commit(durability);
}

}  // namespace mvrcg

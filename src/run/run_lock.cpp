#include "run/run_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "graph/text_file.hpp"
#include "run/run_files.hpp"

namespace mvrcg {

RunLock::RunLock(RunLock&& other) noexcept
    : path_(std::move(other.path_)), descriptor_(std::exchange(other.descriptor_, -1)) {}

// Removed while still held, so that no process can take a lock on a file about to vanish
// unnoticed: take() checks that the file it locked still has its name.
RunLock::~RunLock() {
  if (descriptor_ < 0) return;
  ::unlink(path_.c_str());
  ::close(descriptor_);
}

std::variant<RunLock, std::string> RunLock::take(const RunSettings& settings) {
  const std::string path = runLockPath(settings);
  for (;;) {
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0) return describe(writeErrorFromErrno(path));
    RunLock lock(path, descriptor);
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
      lock.path_.clear();
      if (errno != EWOULDBLOCK) return describe(writeErrorFromErrno(path));
      char text[32] = {};
      const ssize_t got = ::pread(descriptor, text, sizeof text - 1, 0);
      std::string holder(text, static_cast<std::size_t>(got > 0 ? got : 0));
      while (!holder.empty() && holder.back() == '\n') holder.pop_back();
      return "the run is in use by process " +
             (holder.empty() ? std::string("(unknown)") : holder) + ", which holds " + path;
    }
    struct stat locked{};
    struct stat named{};
    if (::fstat(descriptor, &locked) != 0) return describe(writeErrorFromErrno(path));
    if (::stat(path.c_str(), &named) != 0 || named.st_ino != locked.st_ino ||
        named.st_dev != locked.st_dev) {
      // The holder before removed it between the open and the lock: try the new one.
      lock.path_.clear();
      continue;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(descriptor, 0) != 0 || ::pwrite(descriptor, pid.data(), pid.size(), 0) < 0)
      return describe(writeErrorFromErrno(path));
    return lock;
  }
}

}  // namespace mvrcg

#include "run/run_lock.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "graph/text_file.hpp"
#include "run/run_files.hpp"

namespace mvrcg {

namespace {

// A write lock on the bytes [start, start + length) of the file; length 0 reaches to any end.
struct flock lockRange(off_t start, off_t length) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = start;
  range.l_len = length;
  return range;
}

}  // namespace

RunLock::RunLock(RunLock&& other) noexcept
    : path_(std::move(other.path_)), descriptor_(std::exchange(other.descriptor_, -1)) {}

// The file is removed only by a run that can lock all of it, so no other run holds any chain;
// and while that lock is held, so that no process takes a lock on a file about to vanish
// unnoticed: take() checks that the file it locked still has its name. A record lock lasts
// until the process closes any descriptor of the file, so only this one is ever opened.
// Each run gives up its own chains before it tries for the whole file: runs that end together
// would otherwise each find the others' chains still held, and all leave the file behind. This
// way the last of them to try finds every other chain given up. A run that finds the name on
// another file (removed and made anew meanwhile) leaves that file to its holder.
RunLock::~RunLock() {
  if (descriptor_ < 0) return;
  if (!path_.empty()) {
    struct flock own = lockRange(0, 0);
    own.l_type = F_UNLCK;
    struct flock whole = lockRange(0, 0);
    struct stat locked {};
    struct stat named {};
    if (::fcntl(descriptor_, F_SETLK, &own) == 0 && ::fcntl(descriptor_, F_SETLK, &whole) == 0 &&
        ::fstat(descriptor_, &locked) == 0 && ::stat(path_.c_str(), &named) == 0 &&
        named.st_ino == locked.st_ino && named.st_dev == locked.st_dev)
      ::unlink(path_.c_str());
  }
  ::close(descriptor_);
}

Result<RunLock> RunLock::take(const RunSettings& settings) {
  const std::string path = runLockPath(settings);
  const auto first = static_cast<off_t>(settings.firstChainId);
  for (;;) {
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0) return writeProblemFromErrno(path);
    RunLock lock(path, descriptor);
    struct flock chains = lockRange(first, static_cast<off_t>(settings.chains));
    if (::fcntl(descriptor, F_SETLK, &chains) != 0) {
      lock.path_.clear();
      if (errno != EAGAIN && errno != EACCES) return writeProblemFromErrno(path);
      struct flock holder = lockRange(first, static_cast<off_t>(settings.chains));
      if (::fcntl(descriptor, F_GETLK, &holder) != 0) return writeProblemFromErrno(path);
      // Released in the meantime: try again.
      if (holder.l_type == F_UNLCK) continue;
      const off_t chain = std::max(holder.l_start, first);
      return problemOf(ProblemKind::System, "the run is in use by process " +
                                                std::to_string(holder.l_pid) +
                                                ", which writes chain " + std::to_string(chain) +
                                                " (its lock is on " + path + ")");
    }
    struct stat locked {};
    struct stat named {};
    if (::fstat(descriptor, &locked) != 0) return writeProblemFromErrno(path);
    if (::stat(path.c_str(), &named) != 0 || named.st_ino != locked.st_ino ||
        named.st_dev != locked.st_dev) {
      // The run before removed it between the open and the lock: try the new one.
      lock.path_.clear();
      continue;
    }
    return lock;
  }
}

}  // namespace mvrcg

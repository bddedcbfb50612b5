#include "run/run_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "graph/text_file.hpp"
#include "run/run_files.hpp"

namespace mvrcg {

RunLock::RunLock(RunLock&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

RunLock::~RunLock() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::variant<RunLock, std::string> RunLock::take(const RunSettings& settings) {
  const std::string path = runLockPath(settings);
  const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (descriptor < 0) return describe(fileErrorFromErrno(path));
  RunLock lock(descriptor);
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return describe(fileErrorFromErrno(path));
    char text[32] = {};
    const ssize_t got = ::pread(descriptor, text, sizeof text - 1, 0);
    std::string holder(text, static_cast<std::size_t>(got > 0 ? got : 0));
    while (!holder.empty() && holder.back() == '\n') holder.pop_back();
    return "the run is in use by process " + (holder.empty() ? std::string("(unknown)") : holder) +
           ", which holds " + path;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(descriptor, 0) != 0 || ::pwrite(descriptor, pid.data(), pid.size(), 0) < 0)
    return describe(fileErrorFromErrno(path));
  return lock;
}

}  // namespace mvrcg

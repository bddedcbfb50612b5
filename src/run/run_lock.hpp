#pragma once

#include <string>
#include <variant>

#include "run/run_arguments.hpp"

namespace mvrcg {

// The one process that runs a run holds this lock on its record for the whole run, from before
// it removes leftovers of earlier sessions to its end, so that two processes never write the
// same files. It is an advisory lock on a file beside the record (the record's path and
// ".lock", which holds the holder's process id, and is removed when the run ends); the kernel
// drops the lock when the process ends, however it ends, so a killed run never leaves its run
// locked, only the file, which the next process takes over.
class RunLock {
 public:
  // Takes the lock of the run of `settings`. Otherwise why not, ready for standard error: the
  // lock file cannot be created (the savePath folder is missing or read-only), or another
  // process holds it, named by its process id.
  static std::variant<RunLock, std::string> take(const RunSettings& settings);

  RunLock(RunLock&& other) noexcept;
  RunLock& operator=(RunLock&&) = delete;
  ~RunLock();

 private:
  RunLock(std::string path, int descriptor) : path_(std::move(path)), descriptor_(descriptor) {}
  std::string path_;  // empty while not held: nothing to remove
  int descriptor_;
};

}  // namespace mvrcg

#pragma once

#include <string>
#include <variant>

#include "run/run_arguments.hpp"

namespace mvrcg {

// The one process that runs a run holds this lock on its record for the whole run, from before
// it removes leftovers of earlier sessions to its end, so that two processes never write the
// same files. It is an advisory lock on a file beside the record (the record's path and
// ".lock", which holds the holder's process id); the kernel drops it when the process ends,
// however it ends, so a killed run never leaves its run locked.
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
  explicit RunLock(int descriptor) : descriptor_(descriptor) {}
  int descriptor_;
};

}  // namespace mvrcg

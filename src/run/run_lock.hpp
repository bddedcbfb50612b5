#pragma once

#include <string>
#include <variant>

#include "common/problem.hpp"
#include "run/run_settings.hpp"

namespace mvrcg {

// The one process that writes a chain's files holds this lock on the chain for the whole run,
// from before it removes leftovers of earlier sessions to its end, so that two processes never
// write the same file, whatever their runs and records are called: every run of the same
// savePath, n_vars and n_itsBetweenSamples (which name all of a chain's files) locks its range
// of chain ids as bytes of one lock file beside the files (POSIX record locks, whose holder the
// kernel names), so that runs of disjoint ranges go on side by side. The kernel drops the lock
// when the process ends, however it ends; the file is removed by the last run that leaves it,
// and a file left by a kill is taken over, and then removed, by the next run or resume.
class RunLock {
 public:
  // Takes the lock on the chains of `settings`. Otherwise why not (describe it for standard error):
  // the lock file cannot be created (the savePath folder is missing or read-only), or another
  // process writes one of the chains, named by its process id.
  static Result<RunLock> take(const RunSettings& settings);

  RunLock(RunLock&& other) noexcept;
  RunLock& operator=(RunLock&&) = delete;
  ~RunLock();

 private:
  RunLock(std::string path, int descriptor) : path_(std::move(path)), descriptor_(descriptor) {}
  std::string path_;  // empty while not held: nothing to remove
  int descriptor_;
};

}  // namespace mvrcg

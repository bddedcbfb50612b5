#pragma once

#include <csignal>

namespace mvrcg {

// While it exists, SIGINT and SIGTERM do not end the process but ask the run to stop: the
// handler only records the signal, and the main thread, which polls received(), stops the
// chains after their transitions in progress. A second signal of either kind ends the process
// as usual, for a run that does not stop soon enough; its record stays consistent even then.
// SIGXFSZ is ignored meanwhile, so that a write past the file size limit fails with EFBIG and
// stops the run like any failed write instead of killing the process.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first signal received, or 0.
  int received() const;

 private:
  struct sigaction previousInterrupt_ {};
  struct sigaction previousTerminate_ {};
  struct sigaction previousFileSize_ {};
};

// The exit status of a process stopped by `signal`: 128 + its number, as shells report it.
constexpr int stoppedStatus(int signal) { return 128 + signal; }

// "SIGINT", "SIGTERM".
const char* signalName(int signal);

}  // namespace mvrcg

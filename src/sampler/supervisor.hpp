#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <vector>

#include "graph/text_file.hpp"
#include "run/run_record.hpp"
#include "sampler/chain_run.hpp"
#include "sampler/progress_line.hpp"
#include "sampler/run_progress.hpp"
#include "sampler/sampler_arguments.hpp"
#include "sampler/stop_signals.hpp"
#include "sampler/stopwatch.hpp"
#include "sampling/chain_threads.hpp"
#include "sampling/target_plan.hpp"

namespace mvrcg {

// The totals over a run's chains, as the record counts them.
struct RunTotals {
  std::int64_t completed = 0;
  std::int64_t accepted = 0;
  std::int64_t proposed = 0;

  static RunTotals of(const RunRecord& record);
};

// The samples of all chains of the run together.
std::int64_t samplesDue(const RunSettings& settings);

// Whether the live progress line is drawn, as `display` asks and standard error is.
bool progressShown(ProgressDisplay display);

// The main thread's part of a run: it writes the progress lines and the live progress line as
// the chains report, syncs the samples the chains have flushed and brings the run record up to
// date (samples flushed while it does go into the next write), and stops the chains after a
// signal or a failed write, until every chain has ended.
class Supervisor {
 public:
  // `plan`: a planned run's checks (else null), whose last the record keeps.
  Supervisor(RunRecord& record, std::deque<ChainRun>& chains, const TargetPlan* plan,
             const Stopwatch& stopwatch, const StopSignals& signals, bool showProgress,
             std::ostream& out, std::ostream& err);

  // Until every chain of `threads` has ended.
  void supervise(RunProgress& progress, ChainThreads& threads);

  // Syncs the samples that chains have flushed since the last record write, then counts them
  // in the record: the record never counts a sample that is not on stable storage. A chain
  // whose sync fails keeps its count from before, and the failure stops the run.
  void commitFlushed();

  // Writes the record; a failure to write it is a failed write like any other. True if written.
  bool writeRecord(RunStatus status);

  // The samples that the record on disk counts, as of its last successful write.
  std::int64_t samplesOnDisk() const { return samplesOnDisk_; }

  // Told once: the first failed write stops the run, and the record keeps its reason.
  void writeFailed(const Problem& error);

  const std::optional<Problem>& failedWrite() const { return failedWrite_; }

 private:
  void linesUpTo(std::int64_t finished);
  ProgressFigures figures() const;

  RunRecord& record_;
  const TargetPlan* plan_;
  std::deque<ChainRun>& chains_;
  std::vector<ChainProgress> flushed_;  // the chains' progress as of their last flush
  const Stopwatch& stopwatch_;
  const StopSignals& signals_;
  bool showProgress_;
  std::ostream& out_;
  std::ostream& err_;
  StatusLine status_;
  std::int64_t finished_ = 0;
  std::int64_t startProposed_ = 0;
  std::int64_t nextLine_ = 100;
  bool stopAsked_ = false;
  std::optional<Problem> failedWrite_;
  std::int64_t samplesOnDisk_ = 0;
};

// Runs one thread per chain under the supervisor until every chain has ended; false when the
// threads cannot be started.
bool runChains(std::deque<ChainRun>& chains, const RunRecord& record, TargetPlan* plan,
               Supervisor& supervisor, std::ostream& err);

}  // namespace mvrcg

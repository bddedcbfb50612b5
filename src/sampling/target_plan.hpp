#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "diagnostics/ess_target.hpp"
#include "graph/edge_counts.hpp"

namespace mvrcg {

// The chains of a run planned to a precision (--target-ess N): each adds the statistics of its
// samples here, to batch means of bounded size (BatchedSeries), and at every check
// (nextTargetCheck) every chain waits until all have reached it; the last to arrive decides
// from the batches of all of them (checkTarget), and all go on, or all stop there when the
// target is reached. A chain never runs past a check before it is decided, so what the run
// writes depends on its samples alone, never on the threads' timing.
class TargetPlan {
 public:
  // For chains whose samples so far have the statistics `taken` (one list per chain; empty for
  // a new run), of a run of `samples` samples per chain at most.
  TargetPlan(double targetEss, std::int64_t samples,
             const std::vector<std::vector<EdgeStatistics>>& taken);

  // Chain `chain` took its next sample, with these statistics.
  void sampleTaken(std::size_t chain, const EdgeStatistics& values);

  // A chain stands at `completed` samples: at a check it waits for the other chains and the
  // decision. False when the chain is to take no more samples: the target is reached, or a stop
  // was asked for while it waited.
  bool goOn(std::int64_t completed, const std::stop_token& stop);

  // The last check made, if any.
  std::optional<TargetCheck> lastCheck() const;

 private:
  // With the lock held, every chain at nextCheck_: decides, and lets the chains go on.
  void decide();
  // The check at nextCheck_ from the batches as they stand, and the next check after it.
  void check();
  // With the lock held, every chain at the samples of the furthest chain of a resumed run: the
  // checks up to there made again, in step, from the samples each chain holds in resumed_.
  void catchUp();
  void add(std::size_t chain, const EdgeStatistics& values);

  double targetEss_;
  std::int64_t samples_;
  std::vector<std::vector<BatchedSeries>> chains_;  // [chain][statistic]
  mutable std::mutex mutex_;
  std::condition_variable_any decided_;
  std::atomic<std::int64_t> nextCheck_;
  std::atomic<bool> reached_ = false;
  std::size_t waiting_ = 0;
  std::int64_t decisions_ = 0;
  std::optional<TargetCheck> last_;
  // A resumed run's statistics of every chain until each has as many samples as the furthest
  // did when it was stopped; empty once the checks up to there are made again.
  std::vector<std::vector<EdgeStatistics>> resumed_;
};

}  // namespace mvrcg

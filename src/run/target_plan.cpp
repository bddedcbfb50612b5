#include "run/target_plan.hpp"

#include <algorithm>

namespace mvrcg {

TargetPlan::TargetPlan(double targetEss, std::int64_t samples,
                       const std::vector<std::vector<EdgeStatistics>>& taken)
    : targetEss_(targetEss),
      samples_(samples),
      chains_(taken.size(), std::vector<BatchedSeries>(EDGE_STATISTIC_COUNT)) {
  // A chain past a check shows that it was made, and not reached, before the run was stopped,
  // and that every chain had come to it: the samples are taken in again in step, and each such
  // check is made again from the same samples, to the same decision. The next one is the first
  // that no chain has passed; the chains that stand at it (they were waiting there) meet the
  // others when they ask to go on, before their next sample.
  std::size_t most = 0;
  for (const auto& chain : taken) most = std::max(most, chain.size());
  nextCheck_ = nextTargetCheck(0, samples_);
  for (std::size_t i = 0; i < most; ++i) {
    for (std::size_t c = 0; c < taken.size(); ++c)
      if (i < taken[c].size()) add(c, taken[c][i]);
    if (static_cast<std::int64_t>(i) + 1 == nextCheck_ &&
        nextCheck_ < static_cast<std::int64_t>(most))
      decide();
  }
}

void TargetPlan::add(std::size_t chain, const EdgeStatistics& values) {
  for (std::size_t s = 0; s < EDGE_STATISTIC_COUNT; ++s) chains_[chain][s].add(values[s]);
}

void TargetPlan::sampleTaken(std::size_t chain, const EdgeStatistics& values) {
  // Only the chain's own thread adds to its series, and nobody reads them but at a check, when
  // every chain waits under the lock.
  add(chain, values);
}

bool TargetPlan::goOn(std::int64_t completed, const std::stop_token& stop) {
  // Between checks nothing changes: the next check and the end move only in decide(), while
  // every chain waits at the check under the lock, so a chain short of it reads them without.
  if (reached_.load(std::memory_order_relaxed)) return false;
  if (completed != nextCheck_.load(std::memory_order_relaxed) || completed == 0) return true;
  std::unique_lock lock(mutex_);
  if (last_ && last_->reached) return false;
  const std::int64_t decisions = decisions_;
  if (++waiting_ == chains_.size()) {
    decide();
  } else if (!decided_.wait(lock, stop, [&] { return decisions_ != decisions; })) {
    --waiting_;
    return false;  // stopped while waiting
  }
  return !last_->reached;
}

void TargetPlan::decide() {
  last_ = checkTarget(chains_, targetEss_);
  reached_.store(last_->reached, std::memory_order_relaxed);
  waiting_ = 0;
  ++decisions_;
  // After the check at the last sample there is none.
  if (!last_->reached)
    nextCheck_ =
        nextCheck_ == samples_ ? samples_ + 1 : nextTargetCheck(*last_, targetEss_, samples_);
  decided_.notify_all();
}

std::optional<TargetCheck> TargetPlan::lastCheck() const {
  const std::lock_guard lock(mutex_);
  return last_;
}

}  // namespace mvrcg

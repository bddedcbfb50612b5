#include "run/target_plan.hpp"

#include <algorithm>

namespace mvrcg {

TargetPlan::TargetPlan(double targetEss, std::int64_t samples,
                       std::vector<std::vector<EdgeStatistics>> taken)
    : targetEss_(targetEss), samples_(samples), taken_(std::move(taken)) {
  // A chain past a check shows that it was made, and not reached, before the run was stopped:
  // the next one is the first that no chain has passed. The chains that stand at it (they were
  // waiting there) meet the others when they ask to go on, before their next sample.
  std::int64_t most = 0;
  for (const auto& chain : taken_) most = std::max(most, static_cast<std::int64_t>(chain.size()));
  nextCheck_ = nextTargetCheck(0, samples_);
  while (nextCheck_ < most) nextCheck_ = nextTargetCheck(nextCheck_, samples_);
}

void TargetPlan::sampleTaken(std::size_t chain, const EdgeStatistics& values) {
  // Only the chain's own thread appends to its list, and nobody reads it but at a check, when
  // every chain waits under the lock.
  taken_[chain].push_back(values);
}

bool TargetPlan::goOn(std::int64_t completed, const std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  if (last_ && last_->reached) return false;
  if (completed != nextCheck_ || completed == 0) return true;
  const std::int64_t decisions = decisions_;
  if (++waiting_ == taken_.size()) {
    decide();
  } else if (!decided_.wait(lock, stop, [&] { return decisions_ != decisions; })) {
    --waiting_;
    return false;  // stopped while waiting
  }
  return !last_->reached;
}

void TargetPlan::decide() {
  std::vector<ChainDraws> statistics(EDGE_STATISTIC_COUNT, ChainDraws(taken_.size()));
  for (std::size_t c = 0; c < taken_.size(); ++c)
    for (std::size_t s = 0; s < EDGE_STATISTIC_COUNT; ++s)
      for (std::int64_t i = 0; i < nextCheck_; ++i)
        statistics[s][c].push_back(taken_[c][static_cast<std::size_t>(i)][s]);
  last_ = checkTarget(statistics, targetEss_);
  waiting_ = 0;
  ++decisions_;
  // After the check at the last sample there is none.
  if (!last_->reached)
    nextCheck_ = nextCheck_ == samples_ ? samples_ + 1 : nextTargetCheck(nextCheck_, samples_);
  decided_.notify_all();
}

std::optional<TargetCheck> TargetPlan::lastCheck() const {
  const std::lock_guard lock(mutex_);
  return last_;
}

}  // namespace mvrcg

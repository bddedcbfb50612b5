#include "run/target_plan.hpp"

#include <algorithm>

namespace mvrcg {

TargetPlan::TargetPlan(double targetEss, std::int64_t samples,
                       std::vector<std::vector<EdgeStatistics>> taken)
    : targetEss_(targetEss), samples_(samples), taken_(std::move(taken)) {
  std::int64_t least = samples;
  for (const auto& chain : taken_) least = std::min(least, static_cast<std::int64_t>(chain.size()));
  // The first check that not every chain has passed; one that every chain stands at is made
  // when the last of them asks to go on.
  nextCheck_ = nextTargetCheck(0, samples_);
  while (nextCheck_ < least) nextCheck_ = nextTargetCheck(nextCheck_, samples_);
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

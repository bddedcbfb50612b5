#include "sampling/target_plan.hpp"

#include <algorithm>

namespace mvrcg {

TargetPlan::TargetPlan(double targetEss, std::int64_t samples,
                       const std::vector<std::vector<EdgeStatistics>>& taken)
    : targetEss_(targetEss),
      samples_(samples),
      chains_(taken.size(), std::vector<BatchedSeries>(EDGE_STATISTIC_COUNT)) {
  // A chain past a check shows that the check was made, and not reached, before the run was
  // stopped. Where each check lies depends on what the one before it found, so the checks are
  // made again from the samples of every chain: the chains behind the furthest one run on to
  // its samples without waiting (every check before them was not reached), and there all meet
  // and the checks are made again in step, to the same decisions, before any chain goes on.
  std::size_t most = 0;
  for (const auto& chain : taken) most = std::max(most, chain.size());
  if (most == 0) {
    nextCheck_ = nextTargetCheck(0, samples_);
    return;
  }
  resumed_ = taken;
  nextCheck_ = static_cast<std::int64_t>(most);
}

void TargetPlan::add(std::size_t chain, const EdgeStatistics& values) {
  for (std::size_t s = 0; s < EDGE_STATISTIC_COUNT; ++s) chains_[chain][s].add(values[s]);
}

void TargetPlan::sampleTaken(std::size_t chain, const EdgeStatistics& values) {
  // Only the chain's own thread adds to its series (or, while a resumed run catches up, to its
  // list), and nobody reads them but at a check, when every chain waits under the lock.
  if (resumed_.empty())
    add(chain, values);
  else
    resumed_[chain].push_back(values);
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
  return !(last_ && last_->reached);
}

void TargetPlan::decide() {
  if (resumed_.empty())
    check();
  else
    catchUp();
  waiting_ = 0;
  ++decisions_;
  decided_.notify_all();
}

void TargetPlan::check() {
  last_ = checkTarget(chains_, targetEss_);
  reached_.store(last_->reached, std::memory_order_relaxed);
  // After the check at the last sample there is none.
  if (!last_->reached)
    nextCheck_ =
        nextCheck_ == samples_ ? samples_ + 1 : nextTargetCheck(*last_, targetEss_, samples_);
}

void TargetPlan::catchUp() {
  const std::int64_t meeting = nextCheck_;
  nextCheck_ = nextTargetCheck(0, samples_);
  for (std::int64_t i = 0; i < meeting; ++i) {
    for (std::size_t c = 0; c < resumed_.size(); ++c)
      add(c, resumed_[c][static_cast<std::size_t>(i)]);
    if (i + 1 == nextCheck_ && nextCheck_ < meeting) check();
  }
  resumed_.clear();
  resumed_.shrink_to_fit();
  // The chains stand where the next check may lie.
  if (nextCheck_ == meeting) check();
}

std::optional<TargetCheck> TargetPlan::lastCheck() const {
  const std::lock_guard lock(mutex_);
  return last_;
}

}  // namespace mvrcg

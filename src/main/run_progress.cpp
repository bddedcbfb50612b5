/*
 * Chain threads post counts, states and failures under one mutex, and waitForNews collects them
 * for a single waiting thread. It sleeps until something it cares about is pending, copies that
 * out and clears the flags, so each flagged change is told once.
 */
#include "main/run_progress.hpp"

namespace mvrcg {

RunProgress::RunProgress(std::vector<ChainProgress> start)
    : chains_(std::move(start)), running_(static_cast<std::uint32_t>(chains_.size())) {
  // Samples completed earlier count too: chains starting at 3 and 4 give 7, and `due` is measured
  // on that total.
  for (const auto& chain : chains_) finished_ += chain.samplesCompleted;
}

void RunProgress::sampleFinished() {
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    // Steps of one cannot jump over due_: with due_ at 10, the step from 9 wakes the waiter.
    wake = ++finished_ == due_;
  }
  // Only when the main thread waits for this count, so that a sample costs no system call.
  if (wake) changed_.notify_one();
}

void RunProgress::samplesSafe(std::size_t chain, const ChainProgress& progress) {
  {
    const std::lock_guard lock(mutex_);
    chains_[chain] = progress;
    chainsChanged_ = true;
  }
  changed_.notify_one();
}

void RunProgress::writeFailed(const FileError& error) {
  {
    const std::lock_guard lock(mutex_);
    if (writeFailure_) return;
    writeFailure_ = error;
    writeFailureUntold_ = true;
  }
  changed_.notify_one();
}

void RunProgress::chainEnded(std::exception_ptr failure) {
  {
    const std::lock_guard lock(mutex_);
    --running_;
    if (failure) {
      failureUntold_ = true;
      if (!firstFailure_) firstFailure_ = failure;
    }
  }
  changed_.notify_one();
}

RunProgress::News RunProgress::waitForNews(std::int64_t due, bool wantChains,
                                           std::chrono::steady_clock::time_point until) {
  std::unique_lock lock(mutex_);
  due_ = due;
  // The predicate is tested before sleeping, so news posted between calls returns at once.
  changed_.wait_until(lock, until, [&] {
    return (wantChains && chainsChanged_) || finished_ >= due || writeFailureUntold_ ||
           failureUntold_ || running_ == 0;
  });
  News news;
  news.finishedSamples = finished_;
  if (writeFailureUntold_) news.writeFailure = writeFailure_;
  writeFailureUntold_ = false;
  news.failed = failureUntold_;
  failureUntold_ = false;
  news.allEnded = running_ == 0;
  if (chainsChanged_) news.chains = chains_;
  chainsChanged_ = false;
  return news;
}

// Reads without the lock, so no chain may still be reporting its end.
void RunProgress::rethrowFailure() const {
  if (firstFailure_) std::rethrow_exception(firstFailure_);
}

}  // namespace mvrcg

#include "sampler/run_progress.hpp"

namespace mvrcg {

RunProgress::RunProgress(std::vector<ChainProgress> start)
    : chains_(std::move(start)), running_(static_cast<std::uint32_t>(chains_.size())) {
  std::int64_t finished = 0;
  for (const auto& chain : chains_) finished += chain.samplesCompleted;
  finished_.store(finished);
}

void RunProgress::sampleFinished() {
  // A relaxed count, so that a sample costs neither a lock nor a system call; the main thread
  // is woken only when the count reaches what it waits for.
  const std::int64_t finished = finished_.fetch_add(1, std::memory_order_relaxed) + 1;
  if (finished == due_.load(std::memory_order_relaxed)) {
    // Taking the lock orders this wake after the main thread's check of the count.
    { const std::lock_guard lock(mutex_); }
    changed_.notify_one();
  }
}

void RunProgress::samplesFlushed(std::size_t chain, const ChainProgress& progress) {
  {
    const std::lock_guard lock(mutex_);
    chains_[chain] = progress;
    chainsChanged_ = true;
  }
  changed_.notify_one();
}

void RunProgress::writeFailed(const Problem& error) {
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
  due_.store(due, std::memory_order_relaxed);
  changed_.wait_until(lock, until, [&] {
    return (wantChains && chainsChanged_) || finished_.load(std::memory_order_relaxed) >= due ||
           writeFailureUntold_ || failureUntold_ || running_ == 0;
  });
  News news;
  news.finishedSamples = finished_.load(std::memory_order_relaxed);
  if (writeFailureUntold_) news.writeFailure = writeFailure_;
  writeFailureUntold_ = false;
  news.failed = failureUntold_;
  failureUntold_ = false;
  news.allEnded = running_ == 0;
  if (chainsChanged_) news.chains = chains_;
  chainsChanged_ = false;
  return news;
}

void RunProgress::rethrowFailure() const {
  if (firstFailure_) std::rethrow_exception(firstFailure_);
}

}  // namespace mvrcg

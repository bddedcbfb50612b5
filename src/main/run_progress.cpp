#include "main/run_progress.hpp"

namespace mvrcg {

void RunProgress::sampleFinished(const std::optional<FileError>& lost) {
  if (lost) {
    // Counted under the lock, so that news that includes this sample also includes its loss.
    {
      const std::lock_guard lock(mutex_);
      lost_.push_back({finished_.fetch_add(1) + 1, *lost});
    }
    changed_.notify_one();
    return;
  }
  const std::int64_t finished = finished_.fetch_add(1) + 1;
  if (finished % 100 == 0) {
    // Passing through the lock orders the count before a waiter's check of it.
    { const std::lock_guard lock(mutex_); }
    changed_.notify_one();
  }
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

RunProgress::News RunProgress::waitForNews(std::int64_t due) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] {
    return finished_.load() >= due || !lost_.empty() || failureUntold_ || running_ == 0;
  });
  News news;
  news.finishedSamples = finished_.load();
  news.lostFiles.swap(lost_);
  news.failed = failureUntold_;
  failureUntold_ = false;
  news.allEnded = running_ == 0;
  return news;
}

void RunProgress::rethrowFailure() const {
  if (firstFailure_) std::rethrow_exception(firstFailure_);
}

}  // namespace mvrcg

#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "graph/text_file.hpp"
#include "run/run_record.hpp"

namespace mvrcg {

// What the chains' threads tell the main thread, which alone writes to the console and the run
// record: how many samples are finished, each chain's progress as of its last flushed sample,
// the first failed write, and which chains have ended. A chain tells it once per
// sample at most, never per transition.
class RunProgress {
 public:
  // The chains' progress when this process takes them up, in the order of their indices.
  explicit RunProgress(std::vector<ChainProgress> start);

  struct News {
    std::int64_t finishedSamples = 0;     // over all chains
    std::optional<Problem> writeFailure;  // the first failed write, told once
    bool failed = false;                  // a chain has ended by an exception since the last news
    bool allEnded = false;                // finishedSamples is final
    // Every chain's flushed progress, when a chain has flushed samples since the last news.
    std::optional<std::vector<ChainProgress>> chains;
  };

  // From a chain's thread: one more sample is finished (appended, perhaps not yet flushed).
  void sampleFinished();
  // From the thread of chain `chain`: its samples up to `progress` are flushed, for the main
  // thread to sync and record.
  void samplesFlushed(std::size_t chain, const ChainProgress& progress);
  // From any thread: a write failed, and the run stops at the chains' last synced samples.
  void writeFailed(const Problem& error);

  // From a chain's thread, as its last act: the chain has ended, by `failure` if that is set.
  void chainEnded(std::exception_ptr failure);

  // From the main thread: waits until the finished samples reach `due`, a write has failed, a
  // chain has failed or all chains have ended, or (when `wantChains`) a chain has flushed
  // samples, or until `until` has come, and tells what happened.
  News waitForNews(std::int64_t due, bool wantChains, std::chrono::steady_clock::time_point until);

  // From the main thread, after all chains have ended: rethrows the first failure, if any.
  void rethrowFailure() const;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<std::int64_t> finished_{0};
  std::atomic<std::int64_t> due_{0};  // the main thread waits for finished_ to reach it
  // All guarded by mutex_.
  std::vector<ChainProgress> chains_;
  bool chainsChanged_ = false;
  std::optional<Problem> writeFailure_;
  bool writeFailureUntold_ = false;
  std::uint32_t running_;
  bool failureUntold_ = false;
  std::exception_ptr firstFailure_;
};

}  // namespace mvrcg

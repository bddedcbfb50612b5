#pragma once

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
// record: each chain's progress as of its last sample file, which files were lost, and which
// chains have ended. A chain tells it once per sample, never per transition.
class RunProgress {
 public:
  // The chains' progress when this process takes them up, in the order of their indices.
  explicit RunProgress(std::vector<ChainProgress> start);

  // A lost sample file, with the count of finished samples that its sample made, so that its
  // message lands between the progress lines exactly where the sample finished.
  struct LostFile {
    std::int64_t finishedSamples;
    FileError error;
  };

  struct News {
    std::int64_t finishedSamples = 0;  // over all chains
    std::vector<LostFile> lostFiles;   // since the last news, in the order they were counted
    bool failed = false;               // a chain has ended by an exception since the last news
    bool allEnded = false;             // finishedSamples is final
    // Every chain's progress, when a chain has finished a sample since the last news.
    std::optional<std::vector<ChainProgress>> chains;
  };

  // From the thread of chain `chain`: one more sample is finished, its file written or `lost`,
  // and `progress` is the chain's state right after it.
  void sampleFinished(std::size_t chain, const ChainProgress& progress,
                      const std::optional<FileError>& lost);

  // From a chain's thread, as its last act: the chain has ended, by `failure` if that is set.
  void chainEnded(std::exception_ptr failure);

  // From the main thread: waits until the finished samples reach `due`, a file is lost, a chain
  // has failed or all chains have ended, or (when `wantChains`) a chain has finished a sample,
  // or until `until` has come, and tells what happened.
  News waitForNews(std::int64_t due, bool wantChains, std::chrono::steady_clock::time_point until);

  // From the main thread, after all chains have ended: rethrows the first failure, if any.
  void rethrowFailure() const;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  // All guarded by mutex_.
  std::vector<ChainProgress> chains_;
  bool chainsChanged_ = false;
  std::int64_t finished_ = 0;
  std::vector<LostFile> lost_;
  std::uint32_t running_;
  bool failureUntold_ = false;
  std::exception_ptr firstFailure_;
};

}  // namespace mvrcg

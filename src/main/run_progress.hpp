#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "graph/text_file.hpp"

namespace mvrcg {

// What the chains' threads tell the main thread, which alone writes to the console: how many
// samples are finished over all chains, which files were lost, and which chains have ended.
// A finished sample without news costs one atomic increment; the main thread is woken only when
// a progress line is due, a file was lost or a chain ended.
class RunProgress {
 public:
  explicit RunProgress(std::uint32_t chains) : running_(chains) {}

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
  };

  // From a chain's thread: one more sample is finished, its file written or `lost`.
  void sampleFinished(const std::optional<FileError>& lost);

  // From a chain's thread, as its last act: the chain has ended, by `failure` if that is set.
  void chainEnded(std::exception_ptr failure);

  // From the main thread: waits until the finished samples reach `due`, a file is lost, a chain
  // has failed or all chains have ended, and tells what happened.
  News waitForNews(std::int64_t due);

  // From the main thread, after all chains have ended: rethrows the first failure, if any.
  void rethrowFailure() const;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<std::int64_t> finished_{0};
  std::vector<LostFile> lost_;              // guarded by mutex_
  std::uint32_t running_;                   // guarded by mutex_
  bool failureUntold_ = false;              // guarded by mutex_
  std::exception_ptr firstFailure_;         // guarded by mutex_
};

}  // namespace mvrcg

/*
 * Starts ChainThreads with a function and checks that it is called once for each chain index, on
 * different threads that are not the caller's, and that a stop request reaches every one of them.
 */
#include "sampling/chain_threads.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace mvrcg {
namespace {

TEST(ChainThreads, RunsEveryChainOnAThreadOfItsOwnAndJoinsThem) {
  std::mutex mutex;
  std::set<std::thread::id> threadIds;
  std::vector<int> runs(5, 0);
  {
    ChainThreads threads(runs.size(), [&](std::stop_token, std::size_t k) {
      const std::lock_guard lock(mutex);
      threadIds.insert(std::this_thread::get_id());
      ++runs[k];
    });
  }
  EXPECT_EQ(runs, std::vector<int>(5, 1));
  EXPECT_EQ(threadIds.size(), 5u);
  EXPECT_EQ(threadIds.count(std::this_thread::get_id()), 0u);
}

TEST(ChainThreads, StopsEveryChainWhenAsked) {
  std::atomic<int> started = 0;
  std::atomic<int> stopped = 0;
  ChainThreads threads(3, [&](std::stop_token stop, std::size_t) {
    ++started;
    while (!stop.stop_requested()) std::this_thread::yield();
    ++stopped;
  });
  while (started != 3) std::this_thread::yield();
  // All three functions are in their loops and no stop has been requested, so none may have ended
  // yet.
  EXPECT_EQ(stopped, 0);
  threads.requestStop();
  threads.join();
  EXPECT_EQ(stopped, 3);
}

}  // namespace
}  // namespace mvrcg

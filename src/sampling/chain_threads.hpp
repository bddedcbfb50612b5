#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>
#include <thread>
#include <vector>

namespace mvrcg {

// The threads of a family of chains, one per chain. Every program that runs chains side by side
// starts them here: the sampler, the language packages and the levels of a count. Chain k's work
// runs on a thread of its own; leaving the scope of this, also by an exception, stops and joins
// every thread, so that none outlives what it uses.
class ChainThreads {
 public:
  using Work = std::function<void(std::stop_token, std::size_t)>;

  // Starts work(stop, k) for k = 0 to count - 1. Throws std::system_error when a thread cannot be
  // started, after stopping and joining those that were.
  ChainThreads(std::size_t count, Work work);

  // Asks every chain to stop: each sees it at its stop token.
  void requestStop();
  // Waits until every chain's work has returned.
  void join();

 private:
  Work work_;  // before the threads, so that it outlives them
  std::vector<std::jthread> threads_;
};

}  // namespace mvrcg

/*
 * Gives each thread the shared callable, its own stop token and its index; stopping and joining
 * are separate steps.
 */
#include "sampling/chain_threads.hpp"

namespace mvrcg {

ChainThreads::ChainThreads(std::size_t count, Work work) : work_(std::move(work)) {
  threads_.reserve(count);
  for (std::size_t k = 0; k < count; ++k)
    threads_.emplace_back([this, k](std::stop_token stop) { work_(std::move(stop), k); });
}

void ChainThreads::requestStop() {
  for (auto& thread : threads_) thread.request_stop();
}

void ChainThreads::join() {
  // After an earlier join nothing is joinable, so repeating it is harmless.
  for (auto& thread : threads_)
    if (thread.joinable()) thread.join();
}

}  // namespace mvrcg

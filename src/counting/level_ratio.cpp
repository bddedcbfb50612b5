/*
 * Estimates one level's ratio by running chains side by side, each on its own thread, in rounds
 * that end at a barrier. During a round each chain appends block means to its own row of the
 * draws, so these writes need no lock. The barrier's completion step then merges blocks, estimates
 * the ratio and sets the length of the next round or ends the run. An exception from a chain or
 * from that step is stored, stops the rounds and is rethrown to the caller.
 */
#include "counting/level_ratio.hpp"

#include <algorithm>
#include <barrier>
#include <exception>
#include <mutex>
#include <vector>

#include "chain/chain.hpp"
#include "counting/ratio_estimate.hpp"
#include "sampling/chain_samples.hpp"
#include "sampling/chain_threads.hpp"

namespace mvrcg {

namespace {

constexpr std::int64_t FIRST_ROUND = 1024;  // draws per chain

}  // namespace

LevelRatio runLevel(std::int32_t n, const EdgeBounds& outer, const EdgeBounds& inner,
                    const RatioSettings& settings) {
  const std::int32_t thinning = std::max<std::int32_t>(1, n);
  // Zero chains become one, since the estimate reads the first row of blocks.
  const std::size_t chains = std::max(settings.chains, 1u);
  LevelRatio result{outer, inner};
  LevelDraws draws;
  draws.blocks.resize(chains);
  // What the chains meet on: changed only by the last to arrive after a round, while the others
  // wait, and read by all after it.
  std::int64_t round = FIRST_ROUND;
  bool keep = false;  // the first round is the warm-up
  bool done = false;
  std::int64_t transitionsPerChain = 0;
  std::mutex failureMutex;
  std::exception_ptr failure;
  const auto fail = [&] {
    const std::lock_guard lock(failureMutex);
    if (!failure) failure = std::current_exception();
  };
  // Runs as the barrier's completion step while the chains wait, so it changes the shared state
  // without a lock. Nothing may be thrown out of it, hence the catch inside.
  const auto decide = [&]() noexcept {
    transitionsPerChain += round * thinning;
    // After a failure the rows may differ in length, so no estimate is made from them.
    if (!keep || failure) {
      keep = true;
      done = failure != nullptr;
      return;
    }
    try {
      // Every round is a whole number of blocks, so no draw waits in a block here.
      mergeBlocks(draws);
      const RatioEstimate estimate = estimateRatio(draws);
      const std::int64_t drawsPerChain =
          static_cast<std::int64_t>(draws.blocks[0].size()) * draws.blockSize;
      result.ratio = estimate.ratio;
      result.standardError = estimate.standardError;
      result.effectiveSampleSize = estimate.effectiveSampleSize;
      result.draws = estimate.draws;
      result.transitions = transitionsPerChain * static_cast<std::int64_t>(chains);
      done = ratioSettled(estimate, settings.relativeError, drawsPerChain,
                          transitionsPerChain >= settings.maxTransitionsPerChain);
      // The next round draws as many as are kept so far, doubling them: after the warm-up the
      // rounds are 1024, 1024, 2048, 4096 and so on.
      round = drawsPerChain;
    } catch (...) {
      fail();
      done = true;
    }
  };
  std::barrier meeting(static_cast<std::ptrdiff_t>(chains), decide);
  {
    ChainThreads threads(chains, [&](std::stop_token, std::size_t k) {
      try {
        Chain chain(GraphMatrix(n), outer, settings.kernel);
        std::vector<double>& blocks = draws.blocks[k];
        withSource(startState(settings.generator, settings.seed, static_cast<std::uint32_t>(k)),
                   [&](auto& random) {
                     std::int64_t accepted = 0;
                     std::int64_t proposed = 0;
                     while (!done) {
                       // Read afresh each round, as the merge at the last meeting may have doubled
                       // it.
                       const std::int64_t blockSize = draws.blockSize;
                       double blockSum = 0.0;
                       std::int64_t inBlock = 0;
                       takeChainSamples(
                           chain, random, 0, round, thinning, accepted, proposed,
                           [] { return false; }, [](bool) {},
                           [&](std::int64_t, const GraphView& graph) {
                             if (!keep) return;
                             blockSum += withinBounds(inner, graphTally(graph, n)) ? 1.0 : 0.0;
                             if (++inBlock < blockSize) return;
                             blocks.push_back(blockSum / static_cast<double>(blockSize));
                             blockSum = 0.0;
                             inBlock = 0;
                           });
                       meeting.arrive_and_wait();
                     }
                   });
      } catch (...) {
        fail();
        // A failed chain leaves the barrier for good, or the others would wait on it for ever; the
        // completion step then sees the failure and ends them.
        meeting.arrive_and_drop();
      }
    });
  }
  if (failure) std::rethrow_exception(failure);
  return result;
}

}  // namespace mvrcg

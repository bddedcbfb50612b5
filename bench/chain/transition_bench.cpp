#include <benchmark/benchmark.h>

#include "chain/transition.hpp"
#include "steady_chain.hpp"

namespace mvrcg::bench {
namespace {

void reportRate(benchmark::State& state) {
  state.counters["transitions/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The reference transition over the matrix, continuing the steady chain.
void BM_TransitionReference(benchmark::State& state) {
  const SteadyChain& steady = steadyChain(static_cast<std::int32_t>(state.range(0)));
  GraphMatrix live = steady.chain.graph();
  CRandSource random = steady.random;
  for (auto _ : state) benchmark::DoNotOptimize(tryTransition(live, random));
  reportRate(state);
}

// The chain's own step, on the mask form of the width that n takes.
void BM_TransitionChain(benchmark::State& state) {
  const SteadyChain& steady = steadyChain(static_cast<std::int32_t>(state.range(0)));
  Chain chain = steady.chain;
  CRandSource random = steady.random;
  for (auto _ : state) benchmark::DoNotOptimize(chain.step(random));
  reportRate(state);
}

// The reference above 512 nodes takes seconds for a few transitions.
constexpr std::int32_t REFERENCE_LIMIT = 512;

void referenceNodeCounts(benchmark::internal::Benchmark* benchmark) {
  for (const std::int32_t n : TRANSITION_NODE_COUNTS)
    if (n <= REFERENCE_LIMIT) benchmark->Arg(n);
}
void chainNodeCounts(benchmark::internal::Benchmark* benchmark) {
  for (const std::int32_t n : TRANSITION_NODE_COUNTS) benchmark->Arg(n);
}

BENCHMARK(BM_TransitionReference)->Apply(referenceNodeCounts);
BENCHMARK(BM_TransitionChain)->Apply(chainNodeCounts);

}  // namespace
}  // namespace mvrcg::bench

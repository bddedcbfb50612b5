#include <benchmark/benchmark.h>

#include "chain/chain_seed.hpp"
#include "chain/kernel/proposal.hpp"
#include "chain/transition.hpp"
#include "graph/mask_graph.hpp"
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

// The step on the steady graph of range(0) nodes with range(1) isolated nodes added: the same
// state on a node count past the width of n = 64 W, so that the step from one width to the next
// is timed on one graph rather than on two chains' own paths.
void BM_TransitionChainWithIsolatedNodes(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const SteadyChain& steady = steadyChain(n);
  const GraphMatrix graph = steady.chain.graph();
  GraphMatrix wider(n + static_cast<std::int32_t>(state.range(1)));
  for (std::int32_t a = 0; a < n; ++a)
    for (std::int32_t b = 0; b < n; ++b) wider[a][b] = graph[a][b];
  Chain chain(wider);
  CRandSource random = steady.random;
  for (auto _ : state) benchmark::DoNotOptimize(chain.step(random));
  reportRate(state);
}

// The same step drawing from the default generator, Philox, from the same steady graph.
void BM_TransitionChainPhilox(benchmark::State& state) {
  const SteadyChain& steady = steadyChain(static_cast<std::int32_t>(state.range(0)));
  Chain chain = steady.chain;
  PhiloxSource random(1, 0);
  for (auto _ : state) benchmark::DoNotOptimize(chain.step(random));
  reportRate(state);
}

// The drawing of a proposal alone, without the validity test, on the steady graph's mask form:
// what a transition rejected before its test costs, and the share of such transitions.
void BM_ProposalDrawPhilox(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const MaskGraph<1> live = maskGraphOf<1>(steadyChain(n).chain.graph());
  PhiloxSource random(1, 0);
  Proposal proposal;
  std::int64_t applies = 0;
  for (auto _ : state) {
    const bool drawn = drawProposal(live, Kernel::Local, random, proposal);
    applies += drawn ? 1 : 0;
    benchmark::DoNotOptimize(drawn);
  }
  state.counters["tested share"] =
      static_cast<double>(applies) / static_cast<double>(state.iterations());
  reportRate(state);
}

// A cheap source of independent draws, for telling the generator's cost from the chain's: the
// outputs of splitmix64 taken modulo each count (the bias of the modulo is below 2^-57 here).
class SplitMixSource final : public RandomSource {
 public:
  std::int32_t next() override { return static_cast<std::int32_t>(splitmix64(state_++) >> 33); }
  std::int32_t below(std::int32_t choices) override {
    return static_cast<std::int32_t>(splitmix64(state_++) % static_cast<std::uint64_t>(choices));
  }

 private:
  std::uint64_t state_ = 1;
};

// The chain's step with every draw a virtual call, from each source: what the proposals of
// independent draws cost against those of rand(), whatever the generator's own cost.
template <typename Source>
void virtualStepBenchmark(benchmark::State& state, Source own) {
  const SteadyChain& steady = steadyChain(static_cast<std::int32_t>(state.range(0)));
  Chain chain = steady.chain;
  RandomSource& random = own;
  for (auto _ : state) benchmark::DoNotOptimize(chain.step(random));
  reportRate(state);
}
void BM_TransitionVirtualRand(benchmark::State& state) {
  virtualStepBenchmark(state, steadyChain(static_cast<std::int32_t>(state.range(0))).random);
}
void BM_TransitionVirtualSplitMix(benchmark::State& state) {
  virtualStepBenchmark(state, SplitMixSource());
}
void BM_TransitionVirtualPhilox(benchmark::State& state) {
  virtualStepBenchmark(state, PhiloxSource(1, 0));
}

// One bounded draw among 20 of each generator, inline as the transition takes it.
template <typename Source>
void drawBenchmark(benchmark::State& state, Source random) {
  for (auto _ : state) benchmark::DoNotOptimize(RandomSource::below(random, 20));
  reportRate(state);
}
void BM_DrawRand(benchmark::State& state) { drawBenchmark(state, CRandSource(1)); }
void BM_DrawPhilox(benchmark::State& state) { drawBenchmark(state, PhiloxSource(1, 0)); }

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
BENCHMARK(BM_TransitionChainPhilox)->Apply(chainNodeCounts);
BENCHMARK(BM_TransitionChainWithIsolatedNodes)
    ->Args({64, 0})
    ->Args({64, 1})
    ->Args({2048, 0})
    ->Args({2048, 1});
BENCHMARK(BM_TransitionVirtualRand)->Arg(20)->Arg(64)->Arg(256);
BENCHMARK(BM_TransitionVirtualSplitMix)->Arg(20)->Arg(64)->Arg(256);
BENCHMARK(BM_TransitionVirtualPhilox)->Arg(20)->Arg(64)->Arg(256);
BENCHMARK(BM_ProposalDrawPhilox)->Arg(10)->Arg(20)->Arg(40)->Arg(64);
BENCHMARK(BM_DrawRand);
BENCHMARK(BM_DrawPhilox);

}  // namespace
}  // namespace mvrcg::bench

#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <stop_token>

#include "chain/chain.hpp"
#include "common/memory_budget.hpp"
#include "graph/graph_matrix.hpp"
#include "run/chain_output.hpp"
#include "run/run_record.hpp"
#include "run/run_settings.hpp"
#include "sampler/run_progress.hpp"
#include "sampling/target_plan.hpp"

namespace mvrcg {

// Up to this many nodes a chain's samples go through a SampleHandoff, whose ring of graph
// copies (one-word rows) is small, and writing a sample costs as much as a few transitions.
inline constexpr std::int32_t HANDOFF_MAX_NODES = 64;

// The bytes that a chain's hand-off and its ring of graph copies take on n nodes.
ByteCount handoffBytes(std::int32_t n);

// One chain of the run. Its thread keeps the random source and the counters on its own stack
// and tells RunProgress of its safe samples, so that chains never write to memory they share;
// the two live counts, each a relaxed store after a transition, feed the progress line.
struct ChainRun {
  ChainRun(const ChainRecord& record, const GraphMatrix& live, const EdgeBounds& bounds,
           Kernel kernel, ChainOutput files)
      : output(std::move(files)),
        chain(live, bounds, kernel),
        start(record.progress),
        liveAccepted(record.progress.accepted),
        liveProposed(record.progress.proposed) {}

  ChainOutput output;
  Chain chain;
  ChainProgress start;
  alignas(64) std::atomic<std::int64_t> liveAccepted;
  std::atomic<std::int64_t> liveProposed;
};

// The body of the thread of chain `index`: its samples from where it stands to the end of the
// run or to a stop, asked for after a signal or a failed write, which ends the chain before its
// next transition; a planned run's chains (`plan`, else null) also end at the check that reaches
// its target. Whatever ends the chain, `progress` hears of it.
void chainThread(std::stop_token stop, ChainRun& run, std::size_t index,
                 const RunSettings& settings, RunProgress& progress, TargetPlan* plan);

}  // namespace mvrcg

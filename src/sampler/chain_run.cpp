#include "sampler/chain_run.hpp"

#include <chrono>
#include <exception>
#include <optional>

#include "chain/generator.hpp"
#include "graph/edge_counts.hpp"
#include "sampler/sample_handoff.hpp"
#include "sampler/stopwatch.hpp"
#include "sampling/chain_samples.hpp"

namespace mvrcg {

namespace {

// How often at most a chain flushes its samples, for the main thread to sync and count in the
// record: a sync costs milliseconds of the disk's time, so runs of many short samples sync only
// this often, and one whose samples take longer after every sample.
constexpr auto FLUSH_INTERVAL = std::chrono::milliseconds(250);

// The writing side of a chain: appends each sample to the chain's output, flushes at most every
// FLUSH_INTERVAL, and tells RunProgress what it flushed. After a failed write it writes nothing
// more; the chain asks failed() before every step and ends there.
class SampleOutput {
 public:
  SampleOutput(ChainRun& run, std::size_t index, RunProgress& progress)
      : run_(run), index_(index), progress_(progress), now_(run.start) {}

  // Sample i, after which the chain stands at `after`; `sameAsLast` when it is the graph of the
  // sample before (no proposal accepted since), which `graph` may then no longer hold.
  void write(std::int64_t i, const ChainProgress& after, const GraphView& graph, bool sameAsLast) {
    if (failed()) return;
    if (auto error = run_.output.append(i, after.proposed, graph, sameAsLast)) {
      fail(*error);
      return;
    }
    now_ = after;
    unflushed_ = true;
    progress_.sampleFinished();
    if (Clock::now() >= nextFlush_) {
      flush();
      nextFlush_ = Clock::now() + FLUSH_INTERVAL;
    }
  }

  // Flushes what is written; a new stream's header is flushed even when no sample follows.
  void finish() {
    if (unflushed_ && !failed()) flush();
  }

  bool failed() const { return failed_.load(std::memory_order_relaxed); }
  // After a failure other than a write's, which the caller reports: nothing more is written.
  void abandon() { failed_.store(true, std::memory_order_relaxed); }

 private:
  // Read once a sample, up to millions of times a second.
  using Clock = CoarseClock;

  void fail(const Problem& error) {
    progress_.writeFailed(error);
    failed_.store(true, std::memory_order_relaxed);
  }
  void flush() {
    ChainProgress flushed = now_;
    if (auto error = run_.output.flush(flushed)) {
      fail(*error);
      return;
    }
    progress_.samplesFlushed(index_, flushed);
    unflushed_ = false;
  }

  ChainRun& run_;
  std::size_t index_;
  RunProgress& progress_;
  ChainProgress now_;  // the chain's state after the last sample written
  bool unflushed_ = true;
  Clock::time_point nextFlush_ = Clock::now() + FLUSH_INTERVAL;
  // Read before every step by the chain: on a cache line apart from what the writer changes.
  alignas(64) std::atomic<bool> failed_ = false;
};

// A sample waiting in the hand-off ring for the writer's thread.
struct PendingSample {
  std::int64_t index;
  ChainProgress after;
  bool sameAsLast;  // then `graph` is not copied and holds an older sample
  GraphSnapshot graph;
};

// The writer's side of the hand-off: each sample to the chain's output.
struct PendingSampleWriter {
  SampleOutput& output;

  void write(const PendingSample& sample) {
    output.write(sample.index, sample.after, sample.graph.view(), sample.sameAsLast);
  }
  void abandon() { output.abandon(); }
};

// The samples of one chain from where it stands, which depend on nothing but its seed. The
// transitions since the chain's last sample are dropped at a stop, as the record does not hold
// them. Every sample written is flushed before the chain ends, unless a write fails: the chain
// then ends, and the record keeps its last synced sample.
void takeSamples(const std::stop_token& stop, ChainRun& run, std::size_t index,
                 const RunSettings& settings, RunProgress& progress, TargetPlan* plan) {
  SampleOutput output(run, index, progress);
  PendingSampleWriter writer{output};
  std::optional<SampleHandoff<PendingSample, PendingSampleWriter>> handoff;
  if (settings.nVars <= HANDOFF_MAX_NODES)
    handoff.emplace(PendingSample{0, ChainProgress(), false, GraphSnapshot(run.chain)}, writer);
  // Counts on through the transitions of the sample under way. The last sample's text (layout
  // none) is the output's to set at a flush, not copied along with every sample.
  ChainProgress next = run.start;
  next.lastSample.clear();
  // A planned run's chains meet at its checks, and all end at the one that reaches the target.
  bool planEnded = plan && !plan->goOn(next.samplesCompleted, stop);
  // A sample with no proposal accepted since the one before is that graph again: it is neither
  // copied nor formatted a second time. None is taken yet in this session.
  std::int64_t acceptedAtLastSample = -1;
  withSource(run.start.generator, [&](auto& random) {
    takeChainSamples(
        run.chain, random, next.samplesCompleted, settings.nSamples, settings.nItsBetweenSamples,
        next.accepted, next.proposed,
        [&] { return planEnded || output.failed() || stop.stop_requested(); },
        [&](bool accepted) {
          if (accepted) run.liveAccepted.store(next.accepted, std::memory_order_relaxed);
          run.liveProposed.store(next.proposed, std::memory_order_relaxed);
        },
        [&](std::int64_t i, const GraphView& graph) {
          ++next.samplesCompleted;
          ++next.samplesWritten;
          next.generator = random.exportState();
          const bool sameAsLast = next.accepted == acceptedAtLastSample;
          acceptedAtLastSample = next.accepted;
          if (handoff) {
            handoff->put([&](PendingSample& slot) {
              slot.index = i;
              slot.after = next;
              slot.sameAsLast = sameAsLast;
              if (!sameAsLast) run.chain.copyInto(slot.graph);
            });
          } else {
            output.write(i, next, graph, sameAsLast);
          }
          if (plan) {
            plan->sampleTaken(index, edgeStatistics(edgeCounts(graph)));
            planEnded = !plan->goOn(i + 1, stop);
          }
        });
  });
  if (handoff) handoff->close();
  output.finish();
}

}  // namespace

ByteCount handoffBytes(std::int32_t n) {
  using Handoff = SampleHandoff<PendingSample, PendingSampleWriter>;
  return sizeof(Handoff) +
         Handoff::SLOTS * (sizeof(PendingSample) + GraphSnapshot::allocatedBytes(n));
}

void chainThread(std::stop_token stop, ChainRun& run, std::size_t index,
                 const RunSettings& settings, RunProgress& progress, TargetPlan* plan) {
  std::exception_ptr failure;
  try {
    takeSamples(stop, run, index, settings, progress, plan);
  } catch (...) {
    failure = std::current_exception();
  }
  progress.chainEnded(failure);
}

}  // namespace mvrcg

#include "main/run.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>
#include <stop_token>
#include <system_error>
#include <thread>

#include "chain/chain.hpp"
#include "chain/chain_samples.hpp"
#include "chain/chain_seed.hpp"
#include "chain/generator.hpp"
#include "common/memory_budget.hpp"
#include "common/program_messages.hpp"
#include "graph/edge_counts.hpp"
#include "graph/graph_matrix.hpp"
#include "graph/sample_file.hpp"
#include "graph/sample_reader.hpp"
#include "graph/text_file.hpp"
#include "main/progress_line.hpp"
#include "main/run_progress.hpp"
#include "run/resume_checks.hpp"
#include "main/stop_signals.hpp"
#include "run/chain_output.hpp"
#include "run/run_arguments.hpp"
#include "run/run_files.hpp"
#include "run/output_folder.hpp"
#include "run/run_lock.hpp"
#include "run/run_record.hpp"
#include "run/sample_layout.hpp"
#include "run/target_plan.hpp"

namespace mvrcg {

namespace {

constexpr const char* PROGRAM = "mvrcg-sampler";

void reportError(std::ostream& err, const std::string& message) {
  reportProblem(err, PROGRAM, message);
}

// Up to this many nodes a chain's samples go through a SampleHandoff, whose ring of graph
// copies (one-word rows) is small, and writing a sample costs as much as a few transitions.
constexpr std::int32_t HANDOFF_MAX_NODES = 64;

// Elapsed wall time: a monotonic clock in 64-bit milliseconds, so that runs of weeks neither
// wrap nor count processor time only. A resumed run counts on from its earlier sessions.
class Stopwatch {
 public:
  explicit Stopwatch(std::int64_t earlierMilliseconds) : earlier_(earlierMilliseconds) {}

  std::int64_t milliseconds() const {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return earlier_ + std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  }
  double minutes() const { return static_cast<double>(milliseconds()) / 60000.0; }
  double sessionSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::int64_t earlier_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

std::string ratioLine(const std::string& label, std::int64_t accepted, std::int64_t proposed) {
  std::ostringstream line;
  line << "Percentage of successful transitions" << label << ": "
       << static_cast<double>(accepted) / static_cast<double>(proposed);
  return line.str();
}

std::string timeLine(const Stopwatch& stopwatch) {
  std::ostringstream line;
  line << "Calculation time: " << stopwatch.minutes() << " min";
  return line.str();
}

// A path as a shell reads it back: as it is when it holds only characters that no shell treats
// specially, else in single quotes.
std::string shellWord(const std::string& text) {
  if (!text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789_-+=/.,:@%") == std::string::npos)
    return text;
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The totals over a run's chains, as the record counts them.
struct RunTotals {
  std::int64_t completed = 0;
  std::int64_t accepted = 0;
  std::int64_t proposed = 0;

  static RunTotals of(const RunRecord& record) {
    RunTotals totals;
    for (const auto& chain : record.chains) {
      totals.completed += chain.progress.samplesCompleted;
      totals.accepted += chain.progress.accepted;
      totals.proposed += chain.progress.proposed;
    }
    return totals;
  }
};

std::int64_t samplesDue(const RunSettings& settings) {
  return std::int64_t{settings.chains} * std::max(settings.nSamples, 0);
}

// One chain of the run. Its thread keeps the random source and the counters on its own stack
// and tells RunProgress of its safe samples, so that chains never write to memory they share;
// the two live counts, each a relaxed store after a transition, feed the progress line.
struct ChainRun {
  ChainRun(const ChainRecord& record, const GraphMatrix& live, const EdgeBounds& bounds,
           Kernel kernel, ChainOutput output)
      : output(std::move(output)),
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

  // Sample i, after which the chain stands at `after`.
  void write(std::int64_t i, const ChainProgress& after, const GraphView& graph) {
    if (failed()) return;
    if (auto error = run_.output.append(i, after.proposed, graph)) {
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
  using Clock = std::chrono::steady_clock;

  void fail(const FileError& error) {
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

// One side of a SampleHandoff waiting for the other: it sleeps until woken or for at most
// `longest`, and the other side wakes it only while it sleeps, so that a side that keeps up
// makes no system call. Nothing orders the waker's change before its look at the flag, so a
// wake can be missed: the sleeper then goes on after `longest`, which is why it is short.
class Doze {
 public:
  template <typename Ready>
  void sleepUnless(Ready ready, std::chrono::milliseconds longest) {
    std::unique_lock lock(mutex_);
    asleep_.store(true, std::memory_order_relaxed);
    wake_.wait_for(lock, longest, ready);
    asleep_.store(false, std::memory_order_relaxed);
  }
  bool asleep() const { return asleep_.load(std::memory_order_relaxed); }
  void wake() {
    const std::lock_guard lock(mutex_);
    wake_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<bool> asleep_ = false;
};

// Hands a chain's samples to a thread of its own that formats and writes them, so that the
// writing overlaps the chain's transitions: the chain copies its graph into a slot of a ring
// (the slots keep their storage) and moves on. Each side wakes the other only once half the
// ring is ready for it, or at the end; a writer that waits for more writes what it has after
// WRITER_PATIENCE, so that flushes are still about FLUSH_INTERVAL apart.
class SampleHandoff {
 public:
  SampleHandoff(const Chain& chain, SampleOutput& output)
      : slots_(SLOTS, Slot{0, ChainProgress(), GraphSnapshot(chain)}), output_(output), writer_([this] { drain(); }) {}
  SampleHandoff(const SampleHandoff&) = delete;
  SampleHandoff& operator=(const SampleHandoff&) = delete;
  ~SampleHandoff() {
    if (writer_.joinable()) stopWriter();
  }

  // Sample i of `chain`, which then stands at `after`.
  void put(std::int64_t i, const ChainProgress& after, const Chain& chain) {
    const std::uint64_t at = put_.load(std::memory_order_relaxed);
    // The writer's count is read again only when the ring looks full.
    while (at - takenSeen_ == SLOTS) {
      chainDoze_.sleepUnless(
          [&] { return at - taken_.load(std::memory_order_acquire) <= SLOTS - HALF; },
          CHAIN_PATIENCE);
      takenSeen_ = taken_.load(std::memory_order_acquire);
    }
    Slot& slot = slots_[at % SLOTS];
    slot.index = i;
    slot.after = after;
    chain.copyInto(slot.graph);
    put_.store(at + 1, std::memory_order_release);
    if (writerDoze_.asleep() && at + 1 - taken_.load(std::memory_order_acquire) >= HALF)
      writerDoze_.wake();
  }

  // Waits until every sample put is written (or dropped after a failed write); a failure of
  // the writer's thread is thrown here.
  void close() {
    stopWriter();
    if (failure_) std::rethrow_exception(failure_);
  }

  // The bytes that the ring of a chain on n nodes takes.
  static ByteCount ringBytes(std::int32_t n) {
    return SLOTS * (sizeof(Slot) + GraphSnapshot::allocatedBytes(n));
  }

 private:
  // Enough for the chain to run on while the writer hands a full buffer to the kernel.
  static constexpr std::uint64_t SLOTS = 1024;
  static constexpr std::uint64_t HALF = SLOTS / 2;
  static constexpr auto WRITER_PATIENCE = std::chrono::milliseconds(10);
  static constexpr auto CHAIN_PATIENCE = std::chrono::milliseconds(1);

  void stopWriter() {
    closed_.store(true);
    writerDoze_.wake();
    writer_.join();
  }

  struct Slot {
    std::int64_t index;
    ChainProgress after;
    GraphSnapshot graph;
  };

  void drain() {
    // The chain's count is read again only when every sample seen is written.
    std::uint64_t putSeen = 0;
    for (std::uint64_t at = 0;;) {
      if (putSeen == at) putSeen = put_.load(std::memory_order_acquire);
      if (putSeen == at) {
        if (closed_.load() && put_.load(std::memory_order_acquire) == at) return;
        writerDoze_.sleepUnless(
            [&] { return put_.load(std::memory_order_acquire) - at >= HALF || closed_.load(); },
                                WRITER_PATIENCE);
        continue;
      }
      const Slot& slot = slots_[at % SLOTS];
      try {
        output_.write(slot.index, slot.after, slot.graph.view());
      } catch (...) {
        // Kept for close(); the chain stops at its next step, and the slots are still emptied.
        if (!failure_) failure_ = std::current_exception();
        output_.abandon();
      }
      taken_.store(++at, std::memory_order_release);
      if (chainDoze_.asleep() && put_.load(std::memory_order_acquire) - at <= SLOTS - HALF)
        chainDoze_.wake();
    }
  }

  std::vector<Slot> slots_;
  SampleOutput& output_;
  // Each count on a cache line of its own, as each side writes one and reads the other.
  alignas(64) std::atomic<std::uint64_t> put_ = 0;  // samples put, written by the chain
  std::uint64_t takenSeen_ = 0;                     // the chain's last reading of taken_
  alignas(64) std::atomic<std::uint64_t> taken_ = 0;  // samples written, by the writer
  alignas(64) std::atomic<bool> closed_ = false;
  alignas(64) Doze chainDoze_;
  alignas(64) Doze writerDoze_;
  std::exception_ptr failure_;
  std::thread writer_;
};

// Refuses a node count whose graphs cannot exist or cannot fit the memory available, before
// anything is allocated: per chain its graphs and working storage, the sample hand-off's ring,
// a sample's matrix text in the per-sample files, and a live graph read back on resuming.
std::optional<std::string> nodeCountProblem(const RunSettings& settings, bool resuming) {
  const std::int32_t n = settings.nVars;
  if (n < 0) return "n_vars must not be negative, got " + std::to_string(n);
  ByteCount perChain = sizeof(ChainRun) + chainBytes(n);
  if (n <= HANDOFF_MAX_NODES) perChain += sizeof(SampleHandoff) + SampleHandoff::ringBytes(n);
  if (settings.layout == SampleLayout::Files) perChain += matrixTextBytes(n);
  if (resuming) perChain += sizeof(GraphMatrix) + GraphMatrix::allocatedBytes(n);
  const std::uint32_t chains = settings.chains;
  return memoryProblem(chainGraphsSubject(chains, n), perChain * chains, memoryAvailable());
}

// The samples of one chain from where it stands, which depend on nothing but its seed. A stop,
// asked for after a signal or a failed write, ends the chain before its next transition; the
// transitions since its last sample are then dropped, as the record does not hold them. Every
// sample written is flushed before the chain ends, unless a write fails: the chain then ends,
// and the record keeps its last synced sample.
void takeSamples(const std::stop_token& stop, ChainRun& run, std::size_t index,
                 const RunSettings& settings, RunProgress& progress, TargetPlan* plan) {
  SampleOutput output(run, index, progress);
  std::optional<SampleHandoff> handoff;
  if (settings.nVars <= HANDOFF_MAX_NODES) handoff.emplace(run.chain, output);
  // Counts on through the transitions of the sample under way. The last sample's text (layout
  // none) is the output's to set at a flush, not copied along with every sample.
  ChainProgress next = run.start;
  next.lastSample.clear();
  // A planned run's chains meet at its checks, and all end at the one that reaches the target.
  bool planEnded = plan && !plan->goOn(next.samplesCompleted, stop);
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
          if (handoff)
            handoff->put(i, next, run.chain);
          else
            output.write(i, next, graph);
          if (plan) {
            plan->sampleTaken(index, edgeStatistics(edgeCounts(graph)));
            planEnded = !plan->goOn(i + 1, stop);
          }
        });
  });
  if (handoff) handoff->close();
  output.finish();
}

// The body of a chain's thread: whatever ends the chain, the main thread hears of it.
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

// How often the main thread looks at the signals and redraws the progress line, and how long
// at least it lets pass between two writes of the record while the run goes on.
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(100);
constexpr auto REDRAW_INTERVAL = std::chrono::milliseconds(250);
constexpr auto RECORD_INTERVAL = std::chrono::milliseconds(50);

// The main thread's part of a run: it writes the progress lines and the live progress line as
// the chains report, syncs the samples the chains have flushed and brings the run record up to
// date (samples flushed while it does go into the next write), and stops the chains after a
// signal or a failed write, until every chain has ended.
class Supervisor {
 public:
  Supervisor(RunRecord& record, std::deque<ChainRun>& chains, const TargetPlan* plan,
             const Stopwatch& stopwatch, const StopSignals& signals, bool showProgress,
             std::ostream& out, std::ostream& err)
      : record_(record),
        plan_(plan),
        chains_(chains),
        stopwatch_(stopwatch),
        signals_(signals),
        showProgress_(showProgress),
        out_(out),
        err_(err),
        status_(err) {
    const RunTotals totals = RunTotals::of(record);
    finished_ = totals.completed;
    startProposed_ = totals.proposed;
    nextLine_ = (finished_ / 100 + 1) * 100;
  }

  void supervise(RunProgress& progress, std::vector<std::jthread>& threads) {
    using Clock = std::chrono::steady_clock;
    auto nextDraw = Clock::now();
    auto nextRecord = Clock::now();
    bool recordPending = false;
    for (;;) {
      if (showProgress_ && Clock::now() >= nextDraw) {
        status_.show(progressLine(figures()));
        nextDraw = Clock::now() + REDRAW_INTERVAL;
      }
      // With chain states waiting for their record write, only the write's time wakes early.
      const RunProgress::News news = progress.waitForNews(
          nextLine_, !recordPending,
          recordPending ? std::min(nextRecord, Clock::now() + POLL_INTERVAL)
                        : Clock::now() + POLL_INTERVAL);
      linesUpTo(news.finishedSamples);
      finished_ = news.finishedSamples;
      if (news.writeFailure) writeFailed(*news.writeFailure);
      if (news.chains) {
        flushed_ = *news.chains;
        recordPending = true;
      }
      if (recordPending && Clock::now() >= nextRecord) {
        commitFlushed();
        nextRecord = Clock::now() + RECORD_INTERVAL;
        recordPending = false;
      }
      if (news.failed || failedWrite_ || (signals_.received() != 0 && !stopAsked_)) {
        stopAsked_ = true;
        for (auto& thread : threads) thread.request_stop();
      }
      if (news.allEnded) break;
    }
    // The chains' last samples, flushed as they ended.
    if (recordPending) commitFlushed();
    status_.clear();
  }

  // Syncs the samples that chains have flushed since the last record write, then counts them
  // in the record: the record never counts a sample that is not on stable storage. A chain
  // whose sync fails keeps its count from before, and the failure stops the run.
  void commitFlushed() {
    for (std::size_t k = 0; k < flushed_.size(); ++k) {
      ChainProgress& recorded = record_.chains[k].progress;
      if (flushed_[k].samplesCompleted == recorded.samplesCompleted) continue;
      if (const auto error = chains_[k].output.syncFlushed()) {
        writeFailed(*error);
        continue;
      }
      recorded = flushed_[k];
    }
    writeRecord(RunStatus::Running);
  }

  // Writes the record; a failure to write it is a failed write like any other. True if written.
  bool writeRecord(RunStatus status) {
    record_.status = status;
    if (plan_)
      if (auto check = plan_->lastCheck()) record_.targetCheck = std::move(check);
    record_.elapsedMilliseconds = stopwatch_.milliseconds();
    const auto error = writeRunRecord(record_);
    if (error) {
      writeFailed(*error);
    } else {
      samplesOnDisk_ = RunTotals::of(record_).completed;
    }
    return !error;
  }

  // The samples that the record on disk counts, as of its last successful write.
  std::int64_t samplesOnDisk() const { return samplesOnDisk_; }

  // Told once: the first failed write stops the run, and the record keeps its reason.
  void writeFailed(const FileError& error) {
    if (failedWrite_) return;
    failedWrite_ = error;
    status_.clear();
    reportError(err_, describe(error));
  }

  const std::optional<FileError>& failedWrite() const { return failedWrite_; }

 private:
  void linesUpTo(std::int64_t finished) {
    for (; nextLine_ <= finished; nextLine_ += 100) {
      status_.clear();
      out_ << nextLine_ << "Samples=>Done" << std::endl;
    }
  }

  ProgressFigures figures() const {
    const auto& settings = record_.settings;
    ProgressFigures figures;
    figures.samplesDone = finished_;
    figures.samplesTotal = samplesDue(settings);
    for (const auto& chain : chains_) {
      figures.accepted += chain.liveAccepted.load(std::memory_order_relaxed);
      figures.proposed += chain.liveProposed.load(std::memory_order_relaxed);
    }
    figures.transitionsLeft =
        figures.samplesTotal * std::max(settings.nItsBetweenSamples, 0) - figures.proposed;
    figures.sessionTransitions = figures.proposed - startProposed_;
    figures.sessionSeconds = stopwatch_.sessionSeconds();
    return figures;
  }

  RunRecord& record_;
  const TargetPlan* plan_;
  std::deque<ChainRun>& chains_;
  std::vector<ChainProgress> flushed_;  // the chains' progress as of their last flush
  const Stopwatch& stopwatch_;
  const StopSignals& signals_;
  bool showProgress_;
  std::ostream& out_;
  std::ostream& err_;
  StatusLine status_;
  std::int64_t finished_ = 0;
  std::int64_t startProposed_ = 0;
  std::int64_t nextLine_ = 100;
  bool stopAsked_ = false;
  std::optional<FileError> failedWrite_;
  std::int64_t samplesOnDisk_ = 0;
};

bool progressShown(ProgressDisplay display) {
  if (display == ProgressDisplay::WhenTerminal) return isatty(STDERR_FILENO) == 1;
  return display == ProgressDisplay::Shown;
}

// Every chain of `record`, from its live graph in `liveGraphs` (from the empty graph when the
// list is empty), with its files opened where the record stands; or the first file that cannot
// be opened. Each start graph is released once its chain holds the graph in its own form.
std::optional<FileError> openChains(const RunRecord& record, std::vector<GraphMatrix> liveGraphs,
                                    std::deque<ChainRun>& chains) {
  for (std::size_t k = 0; k < record.chains.size(); ++k) {
    auto output = ChainOutput::open(record.settings, record.chains[k]);
    if (auto* error = std::get_if<FileError>(&output)) return *error;
    const GraphMatrix start =
        liveGraphs.empty() ? GraphMatrix(record.settings.nVars) : std::move(liveGraphs[k]);
    chains.emplace_back(record.chains[k], start, record.settings.bounds, record.settings.kernel,
                        std::move(std::get<ChainOutput>(output)));
  }
  return std::nullopt;
}

// Runs one thread per chain under the supervisor until every chain has ended; false when the
// threads cannot be started.
bool runChains(std::deque<ChainRun>& chains, const RunRecord& record, TargetPlan* plan,
               Supervisor& supervisor, std::ostream& err) {
  std::vector<ChainProgress> start;
  for (const auto& chain : record.chains) start.push_back(chain.progress);
  RunProgress progress(std::move(start));
  {
    // Declared after everything the threads use: leaving this block, also by an exception,
    // stops and joins every thread before that is destroyed.
    std::vector<std::jthread> threads;
    threads.reserve(chains.size());
    try {
      for (std::size_t k = 0; k < chains.size(); ++k)
        threads.emplace_back(chainThread, std::ref(chains[k]), k, std::cref(record.settings),
                             std::ref(progress), plan);
    } catch (const std::system_error& error) {
      reportError(err, "cannot start a thread for each of " + std::to_string(chains.size()) +
                           " chains: " + error.what());
      return false;
    }
    supervisor.supervise(progress, threads);
  }
  progress.rethrowFailure();
  return true;
}

// The end of a run that a signal or a failed write stopped: the record says so and why, and
// standard error says how to go on.
int reportStop(Supervisor& supervisor, RunRecord& record, const std::string& cause,
               const std::string& reason, int status, std::ostream& err) {
  record.stopReason = reason;
  const bool saved = supervisor.writeRecord(RunStatus::Stopped);
  const RunTotals totals = RunTotals::of(record);
  const std::string recordPath = runRecordPath(record.settings);
  const std::string stopped = "stopped by " + cause + " after " + std::to_string(totals.completed) +
                              " of " + std::to_string(samplesDue(record.settings)) + " samples; ";
  const std::string command = std::string(PROGRAM) + " --resume " + shellWord(recordPath);
  if (saved) {
    reportError(err, stopped + recordPath + " keeps every chain's state as of its last sample on disk");
    reportError(err, "to resume: " + command);
    return status;
  }
  // The record on disk is the last one written, which still says "running": a resume goes on
  // from what it counts, and writes again whatever came after.
  const std::int64_t counted = supervisor.samplesOnDisk();
  reportError(err, stopped + recordPath + " could not be updated: it still says \"running\" and counts " +
                       std::to_string(counted) + " of them");
  reportError(err, (counted == 0 ? "to resume, which starts every chain again from its first sample: "
                                 : "to resume from those " + std::to_string(counted) + " samples: ") +
                       command);
  return status;
}

// What a run planned to a precision came to at its last check: "Target ESS N reached after S
// samples per chain: ..." or "Target ESS N not reached in S samples per chain: ...", with the
// warm-up, the spacing, the samples kept and the least ESS and largest R-hat of the statistics.
std::string targetLine(std::uint32_t target, const TargetCheck& check) {
  std::ostringstream line;
  line << "Target ESS " << target << (check.reached ? " reached after " : " not reached in ")
       << check.samples << " samples per chain: warm-up ";
  if (check.warmupFound)
    line << check.warmup;
  else
    line << "not found (at least half of the samples)";
  line << ", --thin " << check.thin << " (" << check.kept << " samples kept per chain)";
  if (check.leastEss)
    line << ", least bulk ESS " << static_cast<std::int64_t>(*check.leastEss) << " ("
         << STATISTIC_COLUMNS[check.leastEssStatistic] << ")";
  if (check.largestRhat) {
    char rhat[32];
    std::snprintf(rhat, sizeof rhat, "%.3f", *check.largestRhat);
    line << ", largest R-hat " << rhat << " (" << STATISTIC_COLUMNS[check.largestRhatStatistic]
         << ")";
  }
  return line.str();
}

// The end of a run whose every sample is safe: the ratio lines and the time, the summary files
// and the record that says "complete".
int reportCompletion(Supervisor& supervisor, RunRecord& record, const Stopwatch& stopwatch,
                     std::ostream& chatter, std::ostream& out, std::ostream& err) {
  chatter << "Sampling=>Done" << std::endl;
  const RunTotals totals = RunTotals::of(record);
  out << ratioLine("", totals.accepted, totals.proposed) << std::endl;
  if (record.chains.size() > 1)
    for (const auto& chain : record.chains)
      out << ratioLine(" in chain " + std::to_string(chain.id), chain.progress.accepted,
                       chain.progress.proposed)
          << std::endl;
  out << timeLine(stopwatch) << std::endl;
  if (record.settings.targetEss && record.targetCheck)
    out << targetLine(*record.settings.targetEss, *record.targetCheck) << std::endl;

  for (const auto& chain : record.chains)
    if (const auto error = writeTextFile(
            summaryFilePath(record.settings, chain.id),
            ratioLine("", chain.progress.accepted, chain.progress.proposed) + "\n" +
                timeLine(stopwatch) + "\n",
            Durability::Synced)) {
      supervisor.writeFailed(*error);
      return reportStop(supervisor, record, "a failed write", describe(*error), 1, err);
    }
  return supervisor.writeRecord(RunStatus::Complete) ? 0 : 1;
}

// Runs the chains of `record` from where they stand, each from its live graph in `liveGraphs`
// (none: from the empty graph), to the end or to a stop, and keeps the record up to date on the
// way. With --quiet, only the ratio and time lines go to `out`.
int sample(RunRecord record, std::vector<GraphMatrix> liveGraphs,
           const StopSignals& signals, std::ostream& out, std::ostream& err) {
  const RunSettings& settings = record.settings;
  // A stream without a buffer drops what it is given.
  std::ostream chatter(settings.quiet ? nullptr : out.rdbuf());
  chatter << "Sampling " << std::int64_t{settings.chains} * settings.nSamples
      << " nr of Essential MVR-CGs with " << settings.nVars << " number of nodes" << std::endl;

  const Stopwatch stopwatch(record.elapsedMilliseconds);
  chatter << "Initializing";
  std::deque<ChainRun> chains;
  if (const auto error = openChains(record, std::move(liveGraphs), chains)) {
    chatter << std::endl;
    reportError(err, describe(*error));
    return 1;
  }
  chatter << "=>Done" << std::endl;

  // A planned run looks at every sample so far: a resumed one reads them back.
  std::optional<TargetPlan> plan;
  if (settings.targetEss) {
    std::vector<std::vector<EdgeStatistics>> taken;
    for (const ChainRecord& chain : record.chains) {
      ChainStatisticsReader reader(settings, chain.id, chain.progress.samplesCompleted);
      auto& values = taken.emplace_back();
      for (std::int64_t i = 0; i < chain.progress.samplesCompleted; ++i) {
        auto read = reader.next();
        if (const auto* why = std::get_if<std::string>(&read)) {
          reportError(err, *why);
          return 1;
        }
        values.push_back(std::get<SampleStatistics>(read).values);
      }
    }
    plan.emplace(*settings.targetEss, std::max(settings.nSamples, 0), std::move(taken));
  }

  Supervisor supervisor(record, chains, plan ? &*plan : nullptr, stopwatch, signals,
                        progressShown(settings.progress), chatter, err);
  // Before any sample, so that a run killed even now can be resumed; a folder that takes no
  // record is refused before anything is computed.
  if (!supervisor.writeRecord(RunStatus::Running)) return 1;
  if (!runChains(chains, record, plan ? &*plan : nullptr, supervisor, err)) return 1;

  if (const auto& failure = supervisor.failedWrite())
    return reportStop(supervisor, record, "a failed write", describe(*failure), 1, err);
  const int signal = signals.received();
  const bool reached = record.targetCheck && record.targetCheck->reached;
  const std::int64_t due =
      reached ? std::int64_t{settings.chains} * record.targetCheck->samples : samplesDue(settings);
  if (signal != 0 && RunTotals::of(record).completed < due)
    return reportStop(supervisor, record, signalName(signal), signalName(signal),
                      stoppedStatus(signal), err);
  return reportCompletion(supervisor, record, stopwatch, chatter, out, err);
}

// The record of a new run: every chain at its start, with the generator of its seed.
RunRecord freshRecord(const RunSettings& settings, const std::vector<std::string>& arguments) {
  RunRecord record{arguments, settings, 0, !settings.seed, RunStatus::Running, 0, {}, {}, {}};
  record.runSeed = settings.seed.value_or(static_cast<std::uint32_t>(std::time(nullptr)));
  for (std::uint32_t k = 0; k < settings.chains; ++k) {
    ChainRecord chain;
    chain.id = settings.firstChainId + k;
    chain.seed = chainSeed(record.runSeed, chain.id);
    chain.progress.generator = startState(settings.generator, record.runSeed, chain.id);
    record.chains.push_back(chain);
  }
  return record;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first{};
  struct stat second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Removes the temporary files that writes of this run left when it was killed.
void removeLeftovers(const RunSettings& settings) {
  const std::string folder = savePathFolder(settings.savePath);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
    const std::string path = folder + entry.path().filename().string();
    if (isLeftoverOfRun(settings, path)) std::filesystem::remove(entry.path(), error);
  }
}

// --start RECORD: for each chain of the run, the last sample of the chain of the same id in the
// earlier run of RECORD, found beside it in whatever layout it kept, checked to be a valid
// essential graph on the run's nodes; or why there is none.
std::variant<std::vector<GraphMatrix>, std::string> startGraphsOf(const RunSettings& settings) {
  auto read = readRunRecord(*settings.startRecord);
  if (const auto* why = std::get_if<FileError>(&read)) return why->message;
  RunRecord earlier = std::get<RunRecord>(std::move(read));
  if (earlier.settings.nVars != settings.nVars)
    return "its graphs have " + std::to_string(earlier.settings.nVars) + " nodes, not " +
           std::to_string(settings.nVars);
  earlier.settings.savePath = savePathBesideRecord(earlier.settings.savePath, *settings.startRecord);
  std::vector<GraphMatrix> graphs;
  for (std::uint32_t k = 0; k < settings.chains; ++k) {
    const std::uint32_t id = settings.firstChainId + k;
    const auto chain = std::find_if(earlier.chains.begin(), earlier.chains.end(),
                                    [&](const ChainRecord& c) { return c.id == id; });
    if (chain == earlier.chains.end()) return "its run has no chain " + std::to_string(id);
    if (chain->progress.samplesCompleted == 0)
      return "chain " + std::to_string(id) + " of its run has no sample yet";
    auto graph = lastCountedSample(earlier.settings, *chain);
    if (const auto* error = std::get_if<FileError>(&graph))
      return "the last sample of chain " + std::to_string(id) + " is unusable: " + describe(*error);
    if (const auto problem = liveGraphProblem(id, std::get<GraphMatrix>(graph), settings.bounds)) return *problem;
    graphs.push_back(std::move(std::get<GraphMatrix>(graph)));
  }
  return graphs;
}

// --resume: the run of the record, checked against the files on disk, from its chains' last
// samples on disk. Status 1 when the record or the files refuse it, or another process runs it.
int resume(const ResumeRun& request, const StopSignals& signals, std::ostream& out,
           std::ostream& err) {
  const auto refuse = [&](const std::string& why) {
    reportError(err, "cannot resume from " + request.recordPath + ": " + why);
    return 1;
  };
  // Read once to find the run and its lock, and again under the lock: a process that held it
  // may have moved the record on in the meantime.
  std::optional<RunLock> lock;
  std::variant<RunRecord, FileError> read = FileError{FileAccess::Read, request.recordPath, 0, ""};
  for (int pass = 0; pass < 2; ++pass) {
    read = readRunRecord(request.recordPath);
    if (const auto* why = std::get_if<FileError>(&read)) return refuse(why->message);
    const RunRecord& record = std::get<RunRecord>(read);
    if (record.status == RunStatus::Complete) {
      // A kill between the last record write and the end leaves the lock file, which goes now
      // unless another run holds some of its chains.
      if (::access(runLockPath(record.settings).c_str(), F_OK) == 0)
        (void)RunLock::take(record.settings);
      reportError(err, "the run of " + request.recordPath + " is complete: nothing to resume");
      return 0;
    }
    if (const auto problem = continuationProblem(record)) return refuse(*problem);
    const std::string ownPath = runRecordPath(record.settings);
    if (!sameFile(request.recordPath, ownPath))
      return refuse("its run keeps its record at " + ownPath +
                    " (resume from the folder that the run was started in)");
    if (lock) break;
    auto taken = RunLock::take(record.settings);
    if (const auto* why = std::get_if<std::string>(&taken)) return refuse(*why);
    lock.emplace(std::move(std::get<RunLock>(taken)));
  }
  RunRecord& record = std::get<RunRecord>(read);
  record.settings.progress = request.progress;
  record.settings.quiet = request.quiet;
  const RunSettings& settings = record.settings;
  if (const auto problem = nodeCountProblem(settings, true)) return refuse(*problem);
  if (const auto problem = unwritableOutputProblem(settings)) return refuse(*problem);

  removeLeftovers(settings);
  // Every check reads only what the record counts, before a stream or table is cut back to it.
  // A chain without a sample yet stands where it started: on the empty graph, or with --start
  // on the earlier run's last sample.
  std::vector<GraphMatrix> startGraphs;
  if (settings.startRecord &&
      std::any_of(record.chains.begin(), record.chains.end(),
                  [](const ChainRecord& c) { return c.progress.samplesCompleted == 0; })) {
    auto graphs = startGraphsOf(settings);
    if (const auto* why = std::get_if<std::string>(&graphs))
      return refuse("cannot start from " + *settings.startRecord + ": " + *why);
    startGraphs = std::move(std::get<std::vector<GraphMatrix>>(graphs));
  }
  std::vector<GraphMatrix> liveGraphs;
  for (std::size_t k = 0; k < record.chains.size(); ++k) {
    const ChainRecord& chain = record.chains[k];
    if (chain.progress.samplesCompleted == 0 && !startGraphs.empty()) {
      liveGraphs.push_back(std::move(startGraphs[k]));
      continue;
    }
    auto graph = lastCountedSample(settings, chain);
    if (const auto* error = std::get_if<FileError>(&graph))
      return refuse("the last sample of chain " + std::to_string(chain.id) + " is unusable: " +
                    describe(*error));
    if (const auto error = countedRowsProblem(settings, chain, STATISTICS_HEADER))
      return refuse("the statistics table of chain " + std::to_string(chain.id) +
                    " does not fit the record: " + describe(*error));
    if (const auto problem = liveGraphProblem(chain.id, std::get<GraphMatrix>(graph), settings.bounds))
      return refuse(*problem);
    liveGraphs.push_back(std::move(std::get<GraphMatrix>(graph)));
  }
  return sample(std::move(record), std::move(liveGraphs), signals, out, err);
}

}  // namespace

int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  // From the very start, so that a signal during the preparations still stops the run cleanly.
  const StopSignals signals;
  const CommandLine commandLine = parseCommandLine(arguments);
  if (std::holds_alternative<ShowHelp>(commandLine)) {
    out << helpText() << std::flush;
    return 0;
  }
  if (std::holds_alternative<ShowVersion>(commandLine)) {
    out << versionLine(PROGRAM) << std::endl;
    return 0;
  }
  const auto* fresh = std::get_if<RunSettings>(&commandLine);
  const auto* request = std::get_if<ResumeRun>(&commandLine);
  if (!(fresh != nullptr ? fresh->quiet : request != nullptr && request->quiet))
    out << "Running Essential Graph Sampling" << std::endl;
  if (std::holds_alternative<WrongArgumentCount>(commandLine)) {
    // Status 2, not 0: a script must be able to tell a run that never started from one that
    // finished.
    out << "\nProgram should be called with 5 arguments: n_vars n_itsBetweenSamples n_samples "
           "savePath\n"
        << std::endl;
    reportError(err, "run '" + std::string(PROGRAM) + " --help' for the options");
    return 2;
  }
  if (const auto* error = std::get_if<OptionError>(&commandLine)) {
    reportError(err, error->message + " (see --help)");
    return USAGE_ERROR_STATUS;
  }
  try {
    if (request != nullptr) return resume(*request, signals, out, err);
  } catch (const std::bad_alloc&) {
    reportError(err, "out of memory");
    return 1;
  }
  const auto& settings = *fresh;
  for (const auto& warning : settings.warnings) reportError(err, "warning: " + warning);
  if (const auto warning = savePathWarning(settings)) reportError(err, "warning: " + *warning);
  const auto refuse = [&](const std::string& why) {
    reportError(err, why);
    return 1;
  };
  if (const auto problem = nodeCountProblem(settings, false)) return refuse(*problem);
  if (const auto problem = boundsProblem(settings.bounds, settings.nVars)) {
    reportError(err, *problem + " (see --help)");
    return USAGE_ERROR_STATUS;
  }
  if (const auto problem = missingFolderProblem(settings)) return refuse(*problem);
  // Held for the whole run, and taken before anything is removed or computed: a folder that
  // takes no new file is refused here, and one whose files cannot all be written next, before
  // any of them is cut or replaced.
  auto lock = RunLock::take(settings);
  if (const auto* why = std::get_if<std::string>(&lock)) return refuse(*why);
  if (const auto problem = unwritableOutputProblem(settings)) return refuse(*problem);
  removeLeftovers(settings);
  try {
    std::vector<GraphMatrix> startGraphs;
    if (settings.startRecord) {
      auto graphs = startGraphsOf(settings);
      if (const auto* why = std::get_if<std::string>(&graphs)) {
        reportError(err, "cannot start from " + *settings.startRecord + ": " + *why);
        return 1;
      }
      startGraphs = std::move(std::get<std::vector<GraphMatrix>>(graphs));
    }
    return sample(freshRecord(settings, arguments), std::move(startGraphs), signals, out, err);
  } catch (const std::bad_alloc&) {
    reportError(err, "out of memory for graphs of " + std::to_string(settings.nVars) + " nodes");
    return 1;
  }
}

}  // namespace mvrcg

/*
 * Runs the main thread's loop beside the chain threads. The chains report through a RunProgress;
 * each round of the loop takes that news, prints the lines that are due, commits flushed samples
 * to the record and passes on a wish to stop. Committing syncs a chain's files first and counts
 * its samples after, so the record on disk can lag behind the files but not run ahead of them. The
 * first failed write is kept in the supervisor, where the loop finds it and stops the chains.
 * runChains ties the lifetimes together: it starts the threads, supervises them, joins them and
 * only then passes on a failure.
 */
#include "sampler/supervisor.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "sampler/sampler_messages.hpp"

namespace mvrcg {

namespace {

// How often the main thread looks at the signals and redraws the progress line, and how long
// at least it lets pass between two writes of the record while the run goes on.
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(100);
// Checked once a round, so the real spacing can be longer: with rounds at 100, 200 and 300 ms, a
// redraw due at 250 comes at 300.
constexpr auto REDRAW_INTERVAL = std::chrono::milliseconds(250);
constexpr auto RECORD_INTERVAL = std::chrono::milliseconds(50);

}  // namespace

RunTotals RunTotals::of(const RunRecord& record) {
  RunTotals totals;
  for (const auto& chain : record.chains) {
    totals.completed += chain.progress.samplesCompleted;
    totals.accepted += chain.progress.accepted;
    totals.proposed += chain.progress.proposed;
  }
  return totals;
}

std::int64_t samplesDue(const RunSettings& settings) {
  // Widened before multiplying: 4 chains of 1,000,000,000 samples exceed 32 bits. A negative
  // sample count is taken as 0.
  return std::int64_t{settings.chains} * std::max(settings.nSamples, 0);
}

bool progressShown(ProgressDisplay display) {
  if (display == ProgressDisplay::WhenTerminal) return isatty(STDERR_FILENO) == 1;
  return display == ProgressDisplay::Shown;
}

Supervisor::Supervisor(RunRecord& record, std::deque<ChainRun>& chains, const TargetPlan* plan,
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
  // A resumed run starts from the record's totals, so its earlier proposals can be taken off this
  // session's figures.
  const RunTotals totals = RunTotals::of(record);
  finished_ = totals.completed;
  startProposed_ = totals.proposed;
  // The first multiple of 100 above what is finished: 0 gives 100, 250 gives 300, and 300 gives
  // 400, as that line has already been reached.
  nextLine_ = (finished_ / 100 + 1) * 100;
}

void Supervisor::supervise(RunProgress& progress, ChainThreads& threads) {
  using Clock = std::chrono::steady_clock;
  // Both times are due at once, so the first round draws and the first flush is recorded without
  // delay.
  auto nextDraw = Clock::now();
  auto nextRecord = Clock::now();
  bool recordPending = false;
  for (;;) {
    if (showProgress_ && Clock::now() >= nextDraw) {
      status_.show(progressLine(figures()));
      nextDraw = Clock::now() + REDRAW_INTERVAL;
    }
    // With chain states waiting for their record write, only the write's time wakes early.
    const RunProgress::News news =
        progress.waitForNews(nextLine_, !recordPending,
                             recordPending ? std::min(nextRecord, Clock::now() + POLL_INTERVAL)
                                           : Clock::now() + POLL_INTERVAL);
    linesUpTo(news.finishedSamples);
    finished_ = news.finishedSamples;
    if (news.writeFailure) writeFailed(*news.writeFailure);
    if (news.chains) {
      // A newer snapshot replaces one still waiting: the counts are running totals, so the latest
      // covers both.
      flushed_ = *news.chains;
      recordPending = true;
    }
    if (recordPending && Clock::now() >= nextRecord) {
      commitFlushed();
      nextRecord = Clock::now() + RECORD_INTERVAL;
      recordPending = false;
    }
    // Comes after the commit, so that a write that failed in this round stops the chains in this
    // round. Stopping is only a request; the loop goes on until all chains have ended.
    if (news.failed || failedWrite_ || (signals_.received() != 0 && !stopAsked_)) {
      stopAsked_ = true;
      threads.requestStop();
    }
    if (news.allEnded) break;
  }
  // The chains' last samples, flushed as they ended.
  if (recordPending) commitFlushed();
  status_.clear();
}

void Supervisor::commitFlushed() {
  for (std::size_t k = 0; k < flushed_.size(); ++k) {
    ChainProgress& recorded = record_.chains[k].progress;
    // Nothing new from this chain since its last commit, so its sync is spared.
    if (flushed_[k].samplesCompleted == recorded.samplesCompleted) continue;
    if (const auto error = chains_[k].output.syncFlushed()) {
      writeFailed(*error);
      // The other chains still get their samples counted. With 100 recorded and 120 flushed, a
      // failed sync leaves this chain at 100.
      continue;
    }
    recorded = flushed_[k];
  }
  writeRecord(RunStatus::Running);
}

bool Supervisor::writeRecord(RunStatus status) {
  record_.status = status;
  // Until the plan has made a check, the record keeps the one it already holds.
  if (plan_)
    if (auto check = plan_->lastCheck()) record_.targetCheck = std::move(check);
  record_.elapsedMilliseconds = stopwatch_.milliseconds();
  const auto error = writeRunRecord(record_);
  if (error) {
    writeFailed(*error);
  } else {
    // Moves only after a successful write, as the counts in memory may be ahead of the file.
    samplesOnDisk_ = RunTotals::of(record_).completed;
  }
  return !error;
}

void Supervisor::writeFailed(const Problem& error) {
  // Later failures are dropped without a message; supervise() does the stopping when it sees
  // `failedWrite_`.
  if (failedWrite_) return;
  failedWrite_ = error;
  status_.clear();
  reportError(err_, describe(error));
}

void Supervisor::linesUpTo(std::int64_t finished) {
  // Several lines may fall due at once: with `nextLine_` at 300 and 520 finished, it prints 300,
  // 400 and 500 and ends at 600.
  for (; nextLine_ <= finished; nextLine_ += 100) {
    status_.clear();
    out_ << nextLine_ << "Samples=>Done" << std::endl;
  }
}

ProgressFigures Supervisor::figures() const {
  const auto& settings = record_.settings;
  ProgressFigures figures;
  figures.samplesDone = finished_;
  figures.samplesTotal = samplesDue(settings);
  for (const auto& chain : chains_) {
    // The chains keep counting meanwhile, so the two sums may be from slightly different moments,
    // which is enough for a display.
    figures.accepted += chain.liveAccepted.load(std::memory_order_relaxed);
    figures.proposed += chain.liveProposed.load(std::memory_order_relaxed);
  }
  // Each transition counts as one proposal: 1000 samples 50 transitions apart, with 20000
  // proposed, leave 30000.
  figures.transitionsLeft =
      figures.samplesTotal * std::max(settings.nItsBetweenSamples, 0) - figures.proposed;
  figures.sessionTransitions = figures.proposed - startProposed_;
  figures.sessionSeconds = stopwatch_.sessionSeconds();
  return figures;
}

bool runChains(std::deque<ChainRun>& chains, const RunRecord& record, TargetPlan* plan,
               Supervisor& supervisor, std::ostream& err) {
  std::vector<ChainProgress> start;
  for (const auto& chain : record.chains) start.push_back(chain.progress);
  RunProgress progress(std::move(start));
  {
    // Made after everything the threads use: leaving this block, also by an exception, stops
    // and joins every thread before that is destroyed.
    std::optional<ChainThreads> threads;
    try {
      threads.emplace(chains.size(), [&](std::stop_token stop, std::size_t k) {
        // The threads read only the record's settings, which the supervisor leaves alone while it
        // updates progress, status and times in the same record.
        chainThread(std::move(stop), chains[k], k, record.settings, progress, plan);
      });
    } catch (const std::system_error& error) {
      reportError(err, "cannot start a thread for each of " + std::to_string(chains.size()) +
                           " chains: " + error.what());
      return false;
    }
    supervisor.supervise(progress, *threads);
  }
  // Only after the join, when no thread can still be reporting; a chain's failure thus surfaces on
  // the main thread.
  progress.rethrowFailure();
  return true;
}

}  // namespace mvrcg

#include "main/run.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <filesystem>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <new>
#include <optional>
#include <sstream>
#include <stop_token>
#include <system_error>
#include <thread>

#include "chain/chain.hpp"
#include "chain/chain_seed.hpp"
#include "chain/random_source.hpp"
#include "graph/graph_matrix.hpp"
#include "graph/sample_file.hpp"
#include "graph/sample_reader.hpp"
#include "graph/text_file.hpp"
#include "run/run_arguments.hpp"
#include "main/progress_line.hpp"
#include "run/run_files.hpp"
#include "main/run_progress.hpp"
#include "run/run_record.hpp"
#include "main/stop_signals.hpp"

namespace mvrcg {

namespace {

constexpr const char* PROGRAM = "mvrcg-sampler";

void reportError(std::ostream& err, const std::string& message) {
  err << PROGRAM << ": " << message << std::endl;
}

// Refuses a node count whose graphs cannot exist or cannot fit this machine's memory, before
// anything is allocated.
std::optional<std::string> nodeCountProblem(std::int32_t nVars, std::uint32_t chains) {
  if (nVars < 0) return "n_vars must not be negative, got " + std::to_string(nVars);
  const std::uint64_t perChain = chainMebibytes(nVars);
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return std::nullopt;
  constexpr std::uint64_t MIB = 1024 * 1024;
  const std::uint64_t memory = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / MIB;
  if (perChain <= memory / chains) return std::nullopt;
  // In 128 bits: some 2^46 MiB per chain times up to 2^32 chains.
  __extension__ using Wide = unsigned __int128;
  std::string needed;
  for (Wide rest = static_cast<Wide>(perChain) * chains; needed.empty() || rest > 0; rest /= 10)
    needed.insert(needed.begin(), static_cast<char>('0' + static_cast<int>(rest % 10)));
  return "n_vars " + std::to_string(nVars) + " needs " + needed + " MiB for " +
         (chains == 1 ? std::string("its graphs") :
                        "the graphs of " + std::to_string(chains) + " chains") +
         ", more than the " + std::to_string(memory) + " MiB of memory of this machine";
}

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

// One chain of the run. Its thread keeps the random source and the counters on its own stack
// and tells them to RunProgress after every sample, so that chains never write to memory they
// share; the two live counts, each a relaxed store after a transition, feed the progress line.
struct ChainRun {
  ChainRun(const RunSettings& settings, const ChainRecord& record, const GraphMatrix& live)
      : id(record.id),
        samplePaths(samplePathPattern(settings, record.id)),
        chain(live),
        start(record.progress),
        liveAccepted(record.progress.accepted),
        liveProposed(record.progress.proposed) {}

  std::uint32_t id;
  SamplePathPattern samplePaths;
  Chain chain;
  ChainProgress start;
  alignas(64) std::atomic<std::int64_t> liveAccepted;
  std::atomic<std::int64_t> liveProposed;
};

// The samples of one chain from where it stands, which depend on nothing but its seed. A stop,
// asked for after a signal or when another chain has failed, ends the chain before its next
// transition; the transitions since its last sample are then dropped, as the record does not
// hold them.
void takeSamples(const std::stop_token& stop, ChainRun& run, std::size_t index,
                 const RunSettings& settings, RunProgress& progress) {
  CRandSource random(run.start.generator);
  ChainProgress now = run.start;
  for (std::int64_t i = now.samplesCompleted; i < settings.nSamples; ++i) {
    if (stop.stop_requested()) return;
    for (std::int32_t t = 0; t < settings.nItsBetweenSamples; ++t) {
      if (stop.stop_requested()) return;
      if (run.chain.step(random)) run.liveAccepted.store(++now.accepted, std::memory_order_relaxed);
      run.liveProposed.store(++now.proposed, std::memory_order_relaxed);
    }
    const auto lost = saveGraph(run.chain.view(), run.samplePaths.path(static_cast<std::int32_t>(i)));
    if (!lost) ++now.samplesWritten;
    ++now.samplesCompleted;
    now.generator = random.exportState();
    progress.sampleFinished(index, now, lost);
  }
}

// The body of a chain's thread: whatever ends the chain, the main thread hears of it.
void chainThread(std::stop_token stop, ChainRun& run, std::size_t index,
                 const RunSettings& settings, RunProgress& progress) {
  std::exception_ptr failure;
  try {
    takeSamples(stop, run, index, settings, progress);
  } catch (...) {
    failure = std::current_exception();
  }
  progress.chainEnded(failure);
}

// How often the main thread looks at the signals and redraws the progress line, and how long
// at least it lets pass between two writes of the record while the run goes on: a run whose
// samples take longer has its record written after every sample, while one of many short
// samples is not slowed down by writing the record many hundreds of times a second.
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(100);
constexpr auto REDRAW_INTERVAL = std::chrono::milliseconds(250);
constexpr auto RECORD_INTERVAL = std::chrono::milliseconds(50);

// The main thread's part of a run: it writes the progress lines, the lost files' messages and
// the live progress line as the chains report, brings the run record up to date after every
// sample (samples finished while it writes go into the next write), and stops the chains after a
// signal or a failure, until every chain has ended.
class Supervisor {
 public:
  Supervisor(RunRecord& record, std::deque<ChainRun>& chains, const Stopwatch& stopwatch,
             const StopSignals& signals, bool showProgress, std::ostream& out, std::ostream& err)
      : record_(record),
        chains_(chains),
        stopwatch_(stopwatch),
        signals_(signals),
        showProgress_(showProgress),
        out_(out),
        err_(err),
        status_(err) {
    for (const auto& chain : record.chains) {
      const auto& progress = chain.progress;
      finished_ += progress.samplesCompleted;
      startProposed_ += progress.proposed;
    }
    nextLine_ = (finished_ / 100 + 1) * 100;
  }

  // True when a file was lost.
  bool supervise(RunProgress& progress, std::vector<std::jthread>& threads) {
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
      for (const auto& lost : news.lostFiles) {
        linesUpTo(lost.finishedSamples);
        reportLost(lost.error);
      }
      linesUpTo(news.finishedSamples);
      finished_ = news.finishedSamples;
      if (news.chains) {
        for (std::size_t k = 0; k < news.chains->size(); ++k)
          record_.chains[k].progress = (*news.chains)[k];
        recordPending = true;
      }
      if (recordPending && Clock::now() >= nextRecord) {
        writeRecord(RunStatus::Running);
        nextRecord = Clock::now() + RECORD_INTERVAL;
        recordPending = false;
      }
      if (news.failed || (signals_.received() != 0 && !stopAsked_)) {
        stopAsked_ = true;
        for (auto& thread : threads) thread.request_stop();
      }
      if (news.allEnded) break;
    }
    status_.clear();
    return filesLost_;
  }

  void writeRecord(RunStatus status) {
    record_.status = status;
    record_.elapsedMilliseconds = stopwatch_.milliseconds();
    if (const auto error = writeRunRecord(record_); error && !recordLost_) {
      // Told once: the record is tried again after every sample.
      recordLost_ = true;
      reportLost(*error);
    }
  }

  void reportLost(const FileError& error) {
    status_.clear();
    reportError(err_, describe(error));
    filesLost_ = true;
  }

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
    figures.samplesTotal = std::int64_t{settings.chains} * std::max(settings.nSamples, 0);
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
  const std::deque<ChainRun>& chains_;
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
  bool filesLost_ = false;
  bool recordLost_ = false;
};

bool progressShown(ProgressDisplay display) {
  if (display == ProgressDisplay::WhenTerminal) return isatty(STDERR_FILENO) == 1;
  return display == ProgressDisplay::Shown;
}

// Runs the chains of `record` from where they stand, each from its live graph in `liveGraphs`,
// to the end or to a stop, and keeps the record up to date on the way.
int sample(RunRecord record, const std::vector<GraphMatrix>& liveGraphs,
           const StopSignals& signals, std::ostream& out, std::ostream& err) {
  const RunSettings& settings = record.settings;
  out << "Sampling " << std::int64_t{settings.chains} * settings.nSamples
      << " nr of Essential MVR-CGs with " << nodeCount << " number of nodes" << std::endl;

  const Stopwatch stopwatch(record.elapsedMilliseconds);
  out << "Initializing";
  std::deque<ChainRun> chains;
  std::vector<ChainProgress> start;
  for (std::size_t k = 0; k < record.chains.size(); ++k) {
    chains.emplace_back(settings, record.chains[k], liveGraphs[k]);
    start.push_back(record.chains[k].progress);
  }
  out << "=>Done" << std::endl;

  Supervisor supervisor(record, chains, stopwatch, signals, progressShown(settings.progress),
                        out, err);
  // Before any sample, so that a run killed even now can be resumed.
  supervisor.writeRecord(RunStatus::Running);
  bool filesLost = false;
  RunProgress progress(std::move(start));
  {
    // Declared after everything the threads use: leaving this block, also by an exception,
    // stops and joins every thread before that is destroyed.
    std::vector<std::jthread> threads;
    threads.reserve(chains.size());
    try {
      for (std::size_t k = 0; k < chains.size(); ++k)
        threads.emplace_back(chainThread, std::ref(chains[k]), k, std::cref(settings),
                             std::ref(progress));
    } catch (const std::system_error& error) {
      reportError(err, "cannot start a thread for each of " + std::to_string(chains.size()) +
                           " chains: " + error.what());
      return 1;
    }
    filesLost = supervisor.supervise(progress, threads);
  }
  progress.rethrowFailure();

  std::int64_t completed = 0;
  std::int64_t accepted = 0;
  std::int64_t proposed = 0;
  for (const auto& chain : record.chains) {
    completed += chain.progress.samplesCompleted;
    accepted += chain.progress.accepted;
    proposed += chain.progress.proposed;
  }
  const std::int64_t total = std::int64_t{settings.chains} * std::max(settings.nSamples, 0);
  if (const int signal = signals.received(); signal != 0 && completed < total) {
    supervisor.writeRecord(RunStatus::Stopped);
    const std::string recordPath = runRecordPath(settings);
    reportError(err, std::string("stopped by ") + signalName(signal) + " after " +
                         std::to_string(completed) + " of " + std::to_string(total) +
                         " samples; " + recordPath +
                         " keeps every chain's state as of its last sample file");
    reportError(err, "to resume: " + std::string(PROGRAM) + " --resume " + shellWord(recordPath));
    return stoppedStatus(signal);
  }
  out << "Sampling=>Done" << std::endl;

  out << ratioLine("", accepted, proposed) << std::endl;
  if (chains.size() > 1)
    for (const auto& chain : record.chains)
      out << ratioLine(" in chain " + std::to_string(chain.id), chain.progress.accepted,
                       chain.progress.proposed)
          << std::endl;
  out << timeLine(stopwatch) << std::endl;

  for (const auto& chain : record.chains)
    if (const auto error = writeTextFile(
            summaryFilePath(settings, chain.id),
            ratioLine("", chain.progress.accepted, chain.progress.proposed) + "\n" +
                timeLine(stopwatch) + "\n"))
      supervisor.reportLost(*error);
  supervisor.writeRecord(RunStatus::Complete);
  return filesLost ? 1 : 0;
}

// The record of a new run: every chain at its start, with the generator of its seed.
RunRecord freshRecord(const RunSettings& settings, const std::vector<std::string>& arguments) {
  RunRecord record{arguments, settings, 0, !settings.seed, RunStatus::Running, 0, {}};
  record.runSeed = settings.seed.value_or(static_cast<std::uint32_t>(std::time(nullptr)));
  for (std::uint32_t k = 0; k < settings.chains; ++k) {
    ChainRecord chain;
    chain.id = settings.firstChainId + k;
    chain.seed = chainSeed(record.runSeed, chain.id);
    chain.progress.generator = CRandSource(chain.seed).exportState();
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
  const std::size_t slash = settings.savePath.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : settings.savePath.substr(0, slash + 1);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
    const std::string path = folder + entry.path().filename().string();
    if (isLeftoverOfRun(settings, path)) std::filesystem::remove(entry.path(), error);
  }
}

// --resume: the run of the record, checked against the files on disk, from its chains' last
// sample files. Status 1 when the record or the files refuse it.
int resume(const ResumeRun& request, const StopSignals& signals, std::ostream& out,
           std::ostream& err) {
  const auto refuse = [&](const std::string& why) {
    reportError(err, "cannot resume from " + request.recordPath + ": " + why);
    return 1;
  };
  auto read = readRunRecord(request.recordPath);
  if (const auto* why = std::get_if<std::string>(&read)) return refuse(*why);
  RunRecord& record = std::get<RunRecord>(read);
  record.settings.progress = request.progress;
  const RunSettings& settings = record.settings;
  if (record.status == RunStatus::Complete) {
    reportError(err, "the run of " + request.recordPath + " is complete: nothing to resume");
    return 0;
  }
  const std::string ownPath = runRecordPath(settings);
  if (!sameFile(request.recordPath, ownPath))
    return refuse("its run keeps its record at " + ownPath +
                  " (resume from the folder that the run was started in)");
  if (const auto problem = nodeCountProblem(settings.nVars, settings.chains)) return refuse(*problem);

  nodeCount = settings.nVars;
  std::vector<GraphMatrix> liveGraphs;
  for (const auto& chain : record.chains) {
    const std::int64_t done = chain.progress.samplesCompleted;
    if (done == 0) {
      liveGraphs.emplace_back();
      continue;
    }
    const std::string last =
        samplePathPattern(settings, chain.id).path(static_cast<std::int32_t>(done - 1));
    ReadResult graph = readSampleFile(last);
    if (const auto* error = std::get_if<ReadError>(&graph))
      return refuse("the last sample of chain " + std::to_string(chain.id) + " is unusable: " +
                    describe(*error));
    liveGraphs.push_back(std::move(std::get<GraphMatrix>(graph)));
  }
  removeLeftovers(settings);
  return sample(std::move(record), liveGraphs, signals, out, err);
}

}  // namespace

int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  // From the very start, so that a signal during the preparations still stops the run cleanly.
  const StopSignals signals;
  out << "Running Essential Graph Sampling" << std::endl;
  const CommandLine commandLine = parseCommandLine(arguments);
  if (std::holds_alternative<WrongArgumentCount>(commandLine)) {
    out << "\nProgram should be called with 5 arguments: n_vars n_itsBetweenSamples n_samples "
           "savePath\n"
        << std::endl;
    return 0;
  }
  if (std::holds_alternative<ShowHelp>(commandLine)) {
    out << helpText() << std::flush;
    return 0;
  }
  if (std::holds_alternative<ShowVersion>(commandLine)) {
    out << PROGRAM << " " << MVRCG_VERSION << std::endl;
    return 0;
  }
  if (const auto* error = std::get_if<OptionError>(&commandLine)) {
    reportError(err, error->message + " (see --help)");
    return 2;
  }
  try {
    if (const auto* request = std::get_if<ResumeRun>(&commandLine))
      return resume(*request, signals, out, err);
  } catch (const std::bad_alloc&) {
    reportError(err, "out of memory");
    return 1;
  }
  const auto& settings = std::get<RunSettings>(commandLine);
  for (const auto& warning : settings.warnings) reportError(err, "warning: " + warning);
  if (const auto problem = nodeCountProblem(settings.nVars, settings.chains)) {
    reportError(err, *problem);
    return 1;
  }
  try {
    nodeCount = settings.nVars;
    return sample(freshRecord(settings, arguments),
                  std::vector<GraphMatrix>(settings.chains), signals, out, err);
  } catch (const std::bad_alloc&) {
    reportError(err, "out of memory for graphs of " + std::to_string(settings.nVars) + " nodes");
    return 1;
  }
}

}  // namespace mvrcg

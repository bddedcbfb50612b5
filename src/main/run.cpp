#include "main/run.hpp"

#include <unistd.h>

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
#include "graph/text_file.hpp"
#include "main/options.hpp"
#include "main/run_files.hpp"
#include "main/run_progress.hpp"
#include "main/run_record.hpp"

namespace mvrcg {

namespace {

constexpr const char* PROGRAM = "mvrcg-sampler";

// A transition holds the live graph, the candidate, the working copy and the rebuilt essential
// graph at once, in every chain.
constexpr std::uint64_t GRAPHS_IN_USE = 4;

void reportError(std::ostream& err, const std::string& message) {
  err << PROGRAM << ": " << message << std::endl;
}

// Refuses a node count whose graphs cannot exist or cannot fit this machine's memory, before
// anything is allocated.
std::optional<std::string> nodeCountProblem(std::int32_t nVars, std::uint32_t chains) {
  if (nVars < 0) return "n_vars must not be negative, got " + std::to_string(nVars);
  const auto n = static_cast<std::uint64_t>(nVars);
  // Below 2^31 nodes, n * n * 4 stays below 2^64.
  const std::uint64_t bytesPerGraph =
      n * n * sizeof(std::int32_t) + n * sizeof(std::vector<std::int32_t>);
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return std::nullopt;
  const std::uint64_t memory = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
  const std::uint64_t graphs = GRAPHS_IN_USE * chains;
  if (bytesPerGraph <= memory / graphs) return std::nullopt;
  constexpr std::uint64_t MIB = 1024 * 1024;
  // Dividing first keeps the product below 2^64 for every node and chain count.
  return "n_vars " + std::to_string(nVars) + " needs " +
         std::to_string(bytesPerGraph / MIB * graphs) + " MiB for " +
         (chains == 1 ? std::string("its graphs") :
                        "the graphs of " + std::to_string(chains) + " chains") +
         ", more than the " + std::to_string(memory / MIB) + " MiB of memory of this machine";
}

// Elapsed wall time: a monotonic clock in 64-bit milliseconds, so that runs of weeks neither
// wrap nor count processor time only.
class Stopwatch {
 public:
  double minutes() const {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<double>(
               std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) /
           60000.0;
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

std::string ratioLine(const std::string& label, double ratio) {
  std::ostringstream line;
  line << "Percentage of successful transitions" << label << ": " << ratio;
  return line.str();
}

std::string timeLine(const Stopwatch& stopwatch) {
  std::ostringstream line;
  line << "Calculation time: " << stopwatch.minutes() << " min";
  return line.str();
}

// One chain of the run. Its thread keeps the random source and the counters on its own stack
// and writes them here only when it ends, so that chains never write to memory they share.
struct ChainRun {
  ChainRun(const RunSettings& settings, std::uint32_t runSeed, std::uint32_t id)
      : id(id), seed(chainSeed(runSeed, id)), samplePaths(samplePathPattern(settings, id)) {}

  std::uint32_t id;
  std::uint32_t seed;
  SamplePathPattern samplePaths;
  Chain chain;
  double accepted = 0.0;
  double proposed = 0.0;
  std::int64_t samplesWritten = 0;

  double ratio() const { return accepted / proposed; }
};

// The samples of one chain, which depend on nothing but its seed. A stop, asked for when
// another chain has failed, ends the chain before its next transition.
void takeSamples(const std::stop_token& stop, ChainRun& run, const RunSettings& settings,
                 RunProgress& progress) {
  CRandSource random(run.seed);
  double accepted = 0.0;
  double proposed = 0.0;
  std::int64_t samplesWritten = 0;
  for (std::int32_t i = 0; i < settings.nSamples; ++i) {
    if (stop.stop_requested()) return;
    for (std::int32_t t = 0; t < settings.nItsBetweenSamples; ++t) {
      if (stop.stop_requested()) return;
      if (run.chain.step(random)) accepted += 1.0;
      proposed += 1.0;
    }
    const auto lost = saveGraph(run.chain.graph(), run.samplePaths.path(i));
    if (!lost) ++samplesWritten;
    progress.sampleFinished(lost);
  }
  run.accepted = accepted;
  run.proposed = proposed;
  run.samplesWritten = samplesWritten;
}

// The body of a chain's thread: whatever ends the chain, the main thread hears of it.
void chainThread(std::stop_token stop, ChainRun& run, const RunSettings& settings,
                 RunProgress& progress) {
  std::exception_ptr failure;
  try {
    takeSamples(stop, run, settings, progress);
  } catch (...) {
    failure = std::current_exception();
  }
  progress.chainEnded(failure);
}

// Writes the progress lines and the lost files' messages as the chains report them, in the
// order of the count of finished samples over all chains, until every chain has ended. True
// when a sample file was lost.
bool reportProgress(RunProgress& progress, std::vector<std::jthread>& threads, std::ostream& out,
                    std::ostream& err) {
  bool filesLost = false;
  std::int64_t nextLine = 100;
  const auto linesUpTo = [&](std::int64_t finished) {
    for (; nextLine <= finished; nextLine += 100) out << nextLine << "Samples=>Done" << std::endl;
  };
  for (;;) {
    const RunProgress::News news = progress.waitForNews(nextLine);
    for (const auto& lost : news.lostFiles) {
      linesUpTo(lost.finishedSamples);
      reportError(err, describe(lost.error));
      filesLost = true;
    }
    linesUpTo(news.finishedSamples);
    if (news.failed)
      for (auto& thread : threads) thread.request_stop();
    if (news.allEnded) return filesLost;
  }
}

int sample(const RunSettings& settings, const std::vector<std::string>& arguments,
           std::ostream& out, std::ostream& err) {
  const std::uint32_t runSeed =
      settings.seed.value_or(static_cast<std::uint32_t>(std::time(nullptr)));
  nodeCount = settings.nVars;
  out << "Sampling " << std::int64_t{settings.chains} * settings.nSamples
      << " nr of Essential MVR-CGs with " << nodeCount << " number of nodes" << std::endl;

  const Stopwatch stopwatch;
  out << "Initializing";
  std::vector<ChainRun> chains;
  chains.reserve(settings.chains);
  for (std::uint32_t k = 0; k < settings.chains; ++k)
    chains.emplace_back(settings, runSeed, settings.firstChainId + k);
  out << "=>Done" << std::endl;

  bool filesLost = false;
  RunProgress progress(settings.chains);
  {
    // Declared after everything the threads use: leaving this block, also by an exception,
    // stops and joins every thread before that is destroyed.
    std::vector<std::jthread> threads;
    threads.reserve(chains.size());
    try {
      for (auto& chain : chains)
        threads.emplace_back(chainThread, std::ref(chain), std::cref(settings), std::ref(progress));
    } catch (const std::system_error& error) {
      reportError(err, "cannot start a thread for each of " + std::to_string(chains.size()) +
                           " chains: " + error.what());
      return 1;
    }
    filesLost = reportProgress(progress, threads, out, err);
  }
  progress.rethrowFailure();
  out << "Sampling=>Done" << std::endl;

  double accepted = 0.0;
  double proposed = 0.0;
  for (const auto& chain : chains) {
    accepted += chain.accepted;
    proposed += chain.proposed;
  }
  out << ratioLine("", accepted / proposed) << std::endl;
  if (chains.size() > 1)
    for (const auto& chain : chains)
      out << ratioLine(" in chain " + std::to_string(chain.id), chain.ratio()) << std::endl;
  out << timeLine(stopwatch) << std::endl;

  const auto reportLost = [&](const std::optional<FileError>& error) {
    if (!error) return;
    reportError(err, describe(*error));
    filesLost = true;
  };
  RunRecord record{arguments, settings, runSeed, !settings.seed, {}};
  for (const auto& chain : chains) {
    reportLost(writeTextFile(summaryFilePath(settings, chain.id),
                       ratioLine("", chain.ratio()) + "\n" + timeLine(stopwatch) + "\n"));
    record.chains.push_back({chain.id, chain.seed, chain.samplesWritten});
  }
  reportLost(writeRunRecord(record));
  return filesLost ? 1 : 0;
}

}  // namespace

int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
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
  if (const auto* error = std::get_if<OptionError>(&commandLine)) {
    reportError(err, error->message + " (see --help)");
    return 2;
  }
  const auto& settings = std::get<RunSettings>(commandLine);
  if (const auto problem = nodeCountProblem(settings.nVars, settings.chains)) {
    reportError(err, *problem);
    return 1;
  }
  try {
    return sample(settings, arguments, out, err);
  } catch (const std::bad_alloc&) {
    reportError(err, "out of memory for graphs of " + std::to_string(settings.nVars) + " nodes");
    return 1;
  }
}

}  // namespace mvrcg

#include "main/run.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <new>
#include <optional>
#include <sstream>

#include "chain/chain.hpp"
#include "chain/random_source.hpp"
#include "graph/graph_matrix.hpp"
#include "graph/sample_file.hpp"
#include "graph/text_file.hpp"
#include "main/options.hpp"
#include "main/run_files.hpp"

namespace mvrcg {

namespace {

constexpr const char* PROGRAM = "mvrcg-sampler";

// A transition holds the live graph, the candidate, the working copy and the rebuilt essential
// graph at once.
constexpr std::uint64_t GRAPHS_IN_USE = 4;

void reportError(std::ostream& err, const std::string& message) {
  err << PROGRAM << ": " << message << std::endl;
}

// Refuses a node count whose graphs cannot exist or cannot fit this machine's memory, before
// anything is allocated.
std::optional<std::string> nodeCountProblem(std::int32_t nVars) {
  if (nVars < 0) return "n_vars must not be negative, got " + std::to_string(nVars);
  const auto n = static_cast<std::uint64_t>(nVars);
  // Below 2^31 nodes, n * n * 4 stays below 2^64.
  const std::uint64_t bytesPerGraph =
      n * n * sizeof(std::int32_t) + n * sizeof(std::vector<std::int32_t>);
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return std::nullopt;
  const std::uint64_t memory = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
  if (bytesPerGraph <= memory / GRAPHS_IN_USE) return std::nullopt;
  constexpr std::uint64_t MIB = 1024 * 1024;
  return "n_vars " + std::to_string(nVars) + " needs " +
         std::to_string(bytesPerGraph * GRAPHS_IN_USE / MIB) + " MiB for its graphs, more than the " +
         std::to_string(memory / MIB) + " MiB of memory of this machine";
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

int sample(const RunSettings& settings, std::ostream& out, std::ostream& err) {
  CRandSource random(settings.seed.value_or(static_cast<std::uint32_t>(std::time(nullptr))));
  nodeCount = settings.nVars;
  out << "Sampling " << settings.nSamples << " nr of Essential MVR-CGs with " << nodeCount
      << " number of nodes" << std::endl;

  const Stopwatch stopwatch;
  out << "Initializing";
  Chain chain;
  out << "=>Done" << std::endl;

  bool filesLost = false;
  double accepted = 0.0;
  double proposed = 0.0;
  for (std::int32_t i = 0; i < settings.nSamples; ++i) {
    for (std::int32_t t = 0; t < settings.nItsBetweenSamples; ++t) {
      if (chain.step(random)) accepted += 1.0;
      proposed += 1.0;
    }
    if ((i + 1) % 100 == 0) out << (i + 1) << "Samples=>Done" << std::endl;
    if (const auto error = saveGraph(chain.graph(), sampleFilePath(settings, i))) {
      reportError(err, describe(*error));
      filesLost = true;
    }
  }
  out << "Sampling=>Done" << std::endl;

  const double ratio = accepted / proposed;
  out << "Percentage of successful transitions: " << ratio << std::endl;
  out << "Calculation time: " << stopwatch.minutes() << " min" << std::endl;

  std::ostringstream summary;
  summary << "Percentage of successful transitions: " << ratio << "\n";
  summary << "Calculation time: " << stopwatch.minutes() << " min\n";
  if (const auto error = writeTextFile(summaryFilePath(settings), summary.str())) {
    reportError(err, describe(*error));
    filesLost = true;
  }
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
  if (const auto problem = nodeCountProblem(settings.nVars)) {
    reportError(err, *problem);
    return 1;
  }
  try {
    return sample(settings, out, err);
  } catch (const std::bad_alloc&) {
    reportError(err, "out of memory for graphs of " + std::to_string(settings.nVars) + " nodes");
    return 1;
  }
}

}  // namespace mvrcg

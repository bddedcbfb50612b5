#include "sampler/run.hpp"

#include <cstdint>
#include <new>
#include <variant>

#include "chain/chain_seed.hpp"
#include "chain/generator.hpp"
#include "chain/target_set.hpp"
#include "common/program_messages.hpp"
#include "graph/graph_matrix.hpp"
#include "run/output_folder.hpp"
#include "run/run_files.hpp"
#include "run/run_lock.hpp"
#include "run/run_record.hpp"
#include "sampler/resume.hpp"
#include "sampler/run_memory.hpp"
#include "sampler/sampler_arguments.hpp"
#include "sampler/sampler_messages.hpp"
#include "sampler/sampling_session.hpp"
#include "sampler/stop_signals.hpp"

namespace mvrcg {

namespace {

// The record of a new run: every chain at its start, with the generator of its seed.
RunRecord freshRecord(const RunSettings& settings, const std::vector<std::string>& arguments) {
  RunRecord record{arguments, settings, 0, !settings.seed, RunStatus::Running, 0, {}, {}, {}};
  record.runSeed = resolvedSeed(settings.seed);
  for (std::uint32_t k = 0; k < settings.chains; ++k) {
    ChainRecord chain;
    chain.id = settings.firstChainId + k;
    chain.seed = chainSeed(record.runSeed, chain.id);
    chain.progress.generator = startState(settings.generator, record.runSeed, chain.id);
    record.chains.push_back(chain);
  }
  return record;
}

// A new run of `settings`: refused before anything is allocated when its graphs cannot fit,
// and before anything is removed or computed when its folder is missing, locked by another run
// or cannot take its files.
int startRun(const FreshRun& fresh, const std::vector<std::string>& arguments,
             const StopSignals& signals, std::ostream& out, std::ostream& err) {
  const RunSettings& settings = fresh.settings;
  for (const auto& warning : settings.warnings) reportError(err, "warning: " + warning);
  if (const auto warning = savePathWarning(settings)) reportError(err, "warning: " + *warning);
  const auto refuse = [&](const std::string& why) {
    reportError(err, why);
    return 1;
  };
  if (const auto problem = nodeCountProblem(settings, false)) return refuse(problem->what);
  if (const auto problem = recordSizeProblem(settings)) return refuse(describe(*problem));
  if (const auto problem = boundsProblem(settings.bounds, settings.nVars)) {
    reportError(err, problem->what + " (see --help)");
    return USAGE_ERROR_STATUS;
  }
  if (const auto problem = missingFolderProblem(settings)) return refuse(describe(*problem));
  // Held for the whole run, and taken before anything is removed or computed: a folder that
  // takes no new file is refused here, and one whose files cannot all be written next, before
  // any of them is cut or replaced.
  auto lock = RunLock::take(settings);
  if (const auto* why = std::get_if<Problem>(&lock)) return refuse(describe(*why));
  if (const auto problem = unwritableOutputProblem(settings)) return refuse(describe(*problem));
  removeLeftoversOfRun(settings);
  try {
    std::vector<GraphMatrix> startGraphs;
    if (settings.startRecord) {
      auto graphs = startGraphsOf(settings);
      if (const auto* why = std::get_if<Problem>(&graphs)) {
        reportError(err, "cannot start from " + *settings.startRecord + ": " + why->what);
        return 1;
      }
      startGraphs = std::move(std::get<std::vector<GraphMatrix>>(graphs));
    }
    return runSession(freshRecord(settings, arguments), fresh.display, std::move(startGraphs),
                      signals, out, err);
  } catch (const std::bad_alloc&) {
    reportError(err, "out of memory for graphs of " + std::to_string(settings.nVars) + " nodes");
    return 1;
  }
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
    out << versionLine(SAMPLER_PROGRAM) << std::endl;
    return 0;
  }
  const auto* fresh = std::get_if<FreshRun>(&commandLine);
  const auto* request = std::get_if<ResumeRun>(&commandLine);
  if (!(fresh != nullptr ? fresh->display.quiet : request != nullptr && request->display.quiet))
    out << "Running Essential Graph Sampling" << std::endl;
  if (std::holds_alternative<WrongArgumentCount>(commandLine)) {
    // Status 2, not 0: a script must be able to tell a run that never started from one that
    // finished.
    out << "\nProgram should be called with 5 arguments: n_vars n_itsBetweenSamples n_samples "
           "savePath\n"
        << std::endl;
    reportError(err, "run '" + std::string(SAMPLER_PROGRAM) + " --help' for the options");
    return 2;
  }
  if (const auto* error = std::get_if<Problem>(&commandLine)) {
    reportError(err, error->what + " (see --help)");
    return USAGE_ERROR_STATUS;
  }
  try {
    if (request != nullptr) return resume(*request, signals, out, err);
  } catch (const std::bad_alloc&) {
    reportError(err, "out of memory");
    return 1;
  }
  return startRun(*fresh, arguments, signals, out, err);
}

}  // namespace mvrcg

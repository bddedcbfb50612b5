/*
 * Turns a run record on disk back into a running session, and supplies the start graphs that a run
 * takes from an earlier run. Resuming first settles which record counts, by reading it, locking
 * its run and reading it again. Memory, output files and each chain's last sample are then checked
 * in turn, and the first problem ends the attempt with a message and status 1. What passes goes to
 * runSession as the record plus one graph per chain, in the order of the record's chains.
 */
#include "sampler/resume.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "graph/graph_matrix.hpp"
#include "graph/sample_reader.hpp"
#include "run/chain_output.hpp"
#include "run/layouts/sample_layout.hpp"
#include "run/output_folder.hpp"
#include "run/resume_checks.hpp"
#include "run/run_files.hpp"
#include "run/run_lock.hpp"
#include "run/run_record.hpp"
#include "sampler/run_memory.hpp"
#include "sampler/sampler_messages.hpp"
#include "sampler/sampling_session.hpp"

namespace mvrcg {

namespace {

// Compares device and inode, so two spellings of a path or a symbolic link still match. If either
// path cannot be examined the answer is false, which makes a missing file count as a different
// one.
bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

Result<std::vector<GraphMatrix>> startGraphsOf(const RunSettings& settings) {
  const auto problem = [](std::string what) { return problemOf(ProblemKind::Data, what); };
  auto read = readRunRecord(*settings.startRecord);
  if (const auto* why = std::get_if<Problem>(&read)) return problemOf(why->kind, why->what);
  RunRecord earlier = std::get<RunRecord>(std::move(read));
  if (earlier.settings.nVars != settings.nVars)
    return problem("its graphs have " + std::to_string(earlier.settings.nVars) + " nodes, not " +
                   std::to_string(settings.nVars));
  // Must come before lastCountedSample, which is given these settings to find the sample files.
  earlier.settings.savePath =
      savePathBesideRecord(earlier.settings.savePath, *settings.startRecord);
  std::vector<GraphMatrix> graphs;
  for (std::uint32_t k = 0; k < settings.chains; ++k) {
    // Chains are matched by id, not by position: with firstChainId 3 and two chains, graphs[0]
    // comes from the earlier run's chain 3 and graphs[1] from its chain 4.
    const std::uint32_t id = settings.firstChainId + k;
    const auto chain = std::find_if(earlier.chains.begin(), earlier.chains.end(),
                                    [&](const ChainRecord& c) { return c.id == id; });
    if (chain == earlier.chains.end()) return problem("its run has no chain " + std::to_string(id));
    if (chain->progress.samplesCompleted == 0)
      return problem("chain " + std::to_string(id) + " of its run has no sample yet");
    auto graph = lastCountedSample(earlier.settings, *chain);
    if (const auto* error = std::get_if<Problem>(&graph))
      return problem("the last sample of chain " + std::to_string(id) +
                     " is unusable: " + describe(*error));
    // Checked against the bounds of the run that is starting, which may differ from those of the
    // earlier run.
    if (const auto why = liveGraphProblem(id, std::get<GraphMatrix>(graph), settings.bounds))
      return problem(why->what);
    graphs.push_back(std::move(std::get<GraphMatrix>(graph)));
  }
  return graphs;
}

int resume(const ResumeRun& request, const StopSignals& signals, std::ostream& out,
           std::ostream& err) {
  const auto refuse = [&](const std::string& why) {
    reportError(err, "cannot resume from " + request.recordPath + ": " + why);
    return 1;
  };
  // Read once to find the run and its lock, and again under the lock: a process that held it
  // may have moved the record on in the meantime.
  std::optional<RunLock> lock;
  // Only a placeholder, since a Result must hold something; the first pass overwrites it.
  Result<RunRecord> read = Problem{ProblemKind::Read, request.recordPath, 0, ""};
  for (int pass = 0; pass < 2; ++pass) {
    read = readRunRecord(request.recordPath);
    if (const auto* why = std::get_if<Problem>(&read)) return refuse(why->what);
    const RunRecord& record = std::get<RunRecord>(read);
    if (record.status == RunStatus::Complete) {
      // A kill between the last record write and the end leaves the lock file, which goes now
      // unless another run holds some of its chains.
      if (::access(runLockPath(record.settings).c_str(), F_OK) == 0)
        (void)RunLock::take(record.settings);
      reportError(err, "the run of " + request.recordPath + " is complete: nothing to resume");
      return 0;
    }
    if (const auto problem = continuationProblem(record)) return refuse(problem->what);
    const std::string ownPath = runRecordPath(record.settings);
    // The lock and the later record writes follow the path in the settings, so a copy of the
    // record elsewhere is refused. A relative save path depends on the current folder, hence the
    // hint in the message.
    if (!sameFile(request.recordPath, ownPath))
      return refuse("its run keeps its record at " + ownPath +
                    " (resume from the folder that the run was started in)");
    // Leaves on the second pass, when the record read under the lock has gone through the same
    // checks as the first reading.
    if (lock) break;
    auto taken = RunLock::take(record.settings);
    if (const auto* why = std::get_if<Problem>(&taken)) return refuse(describe(*why));
    lock.emplace(std::move(std::get<RunLock>(taken)));
  }
  // The loop returns on every Problem, so a record is certain here. Both references point into
  // `read`, which must stay unchanged while they are used.
  RunRecord& record = std::get<RunRecord>(read);
  const RunSettings& settings = record.settings;
  if (const auto problem = nodeCountProblem(settings, true)) return refuse(problem->what);
  if (const auto problem = unwritableOutputProblem(settings)) return refuse(describe(*problem));

  // Waits for the lock and the checks above, so that a refusal up to here leaves the leftovers in
  // place.
  removeLeftoversOfRun(settings);
  // Every check reads only what the record counts, before a stream or table is cut back to it.
  // A chain without a sample yet stands where it started: on the empty graph, or with --start
  // on the earlier run's last sample.
  std::vector<GraphMatrix> startGraphs;
  // The earlier run is needed only while some chain has no sample; once all have one, its files
  // may be gone. A single such chain makes startGraphsOf load graphs for all chains, which keeps
  // the indices aligned.
  if (settings.startRecord &&
      std::any_of(record.chains.begin(), record.chains.end(),
                  [](const ChainRecord& c) { return c.progress.samplesCompleted == 0; })) {
    auto graphs = startGraphsOf(settings);
    if (const auto* why = std::get_if<Problem>(&graphs))
      return refuse("cannot start from " + *settings.startRecord + ": " + why->what);
    startGraphs = std::move(std::get<std::vector<GraphMatrix>>(graphs));
  }
  std::vector<GraphMatrix> liveGraphs;
  for (std::size_t k = 0; k < record.chains.size(); ++k) {
    const ChainRecord& chain = record.chains[k];
    if (chain.progress.samplesCompleted == 0 && !startGraphs.empty()) {
      liveGraphs.push_back(std::move(startGraphs[k]));
      continue;
    }
    // A chain without samples also comes here when the run has no start record.
    auto graph = lastCountedSample(settings, chain);
    if (const auto* error = std::get_if<Problem>(&graph))
      return refuse("the last sample of chain " + std::to_string(chain.id) +
                    " is unusable: " + describe(*error));
    if (const auto error = countedRowsProblem(settings, chain, statisticsHeader()))
      return refuse("the statistics table of chain " + std::to_string(chain.id) +
                    " does not fit the record: " + describe(*error));
    if (const auto problem =
            liveGraphProblem(chain.id, std::get<GraphMatrix>(graph), settings.bounds))
      return refuse(problem->what);
    if (const auto problem = lastSampleFitProblem(settings, chain, std::get<GraphMatrix>(graph)))
      return refuse(problem->what);
    liveGraphs.push_back(std::move(std::get<GraphMatrix>(graph)));
  }
  // `lock` is a local of this function, so the run stays locked until runSession returns.
  return runSession(std::move(record), request.display, std::move(liveGraphs), signals, out, err);
}

}  // namespace mvrcg

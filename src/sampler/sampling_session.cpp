#include "sampler/sampling_session.hpp"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <variant>

#include "run/chain_output.hpp"
#include "sampler/chain_run.hpp"
#include "sampler/run_reports.hpp"
#include "sampler/sampler_messages.hpp"
#include "sampler/stopwatch.hpp"
#include "sampler/supervisor.hpp"
#include "sampling/target_plan.hpp"

namespace mvrcg {

namespace {

// Every chain of `record`, from its live graph in `liveGraphs` (from the empty graph when the
// list is empty), with its files opened where the record stands; or the first file that cannot
// be opened. Each start graph is released once its chain holds the graph in its own form.
std::optional<Problem> openChains(const RunRecord& record, std::vector<GraphMatrix> liveGraphs,
                                  std::deque<ChainRun>& chains) {
  for (std::size_t k = 0; k < record.chains.size(); ++k) {
    auto output = ChainOutput::open(record.settings, record.chains[k]);
    if (auto* error = std::get_if<Problem>(&output)) return *error;
    const GraphMatrix start =
        liveGraphs.empty() ? GraphMatrix(record.settings.nVars) : std::move(liveGraphs[k]);
    chains.emplace_back(record.chains[k], start, record.settings.bounds, record.settings.kernel,
                        std::move(std::get<ChainOutput>(output)));
  }
  return std::nullopt;
}

}  // namespace

int runSession(RunRecord record, const RunDisplay& display, std::vector<GraphMatrix> liveGraphs,
               const StopSignals& signals, std::ostream& out, std::ostream& err) {
  const RunSettings& settings = record.settings;
  // A stream without a buffer drops what it is given.
  std::ostream chatter(display.quiet ? nullptr : out.rdbuf());
  chatter << "Sampling " << std::int64_t{settings.chains} * settings.nSamples
          << " nr of Essential MVR-CGs with " << settings.nVars << " number of nodes" << std::endl;
  // Kept by --quiet: a run whose seed was drawn can only be repeated with it.
  out << "Seed: " << record.runSeed << std::endl;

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
        if (const auto* why = std::get_if<Problem>(&read)) {
          reportError(err, describe(*why));
          return 1;
        }
        values.push_back(std::get<SampleStatistics>(read).values);
      }
    }
    plan.emplace(*settings.targetEss, std::max(settings.nSamples, 0), taken);
  }

  Supervisor supervisor(record, chains, plan ? &*plan : nullptr, stopwatch, signals,
                        progressShown(display.progress), chatter, err);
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

}  // namespace mvrcg

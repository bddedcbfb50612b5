#include "summary/summary_run.hpp"

#include <new>
#include <optional>

#include "graph/text_file.hpp"
#include "summary/diagnostics.hpp"
#include "summary/exact_values.hpp"
#include "summary/report.hpp"
#include "summary/sample_set.hpp"
#include "summary/summary_options.hpp"
#include "summary/trace_plot.hpp"

namespace mvrcg {

namespace {

constexpr const char* PROGRAM = "mvrcg-summary";

void reportError(std::ostream& err, const std::string& message) {
  err << PROGRAM << ": " << message << std::endl;
}

std::vector<StatisticSummary> summarise(const std::vector<ChainStatistics>& chains,
                                        const std::optional<ExactValues>& exact) {
  std::vector<StatisticSummary> summaries;
  for (std::size_t s = 0; s < STATISTIC_COUNT; ++s) {
    ChainDraws draws;
    for (const auto& chain : chains) draws.push_back(chain.series[s]);
    std::optional<double> exactMeanOfStatistic;
    if (exact) exactMeanOfStatistic = exactMean(*exact, static_cast<Statistic>(s)).value();
    summaries.push_back({STATISTIC_NAMES[s], diagnose(draws), exactMeanOfStatistic});
  }
  return summaries;
}

std::string plural(std::size_t count, const std::string& word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

int summary(const SummarySettings& settings, std::ostream& out, std::ostream& err) {
  SampleSet set;
  if (settings.recordPath) {
    auto record = readRunRecord(*settings.recordPath);
    if (const auto* why = std::get_if<std::string>(&record)) {
      reportError(err, "cannot use the run record " + *settings.recordPath + ": " + *why);
      return 1;
    }
    set = sampleSetOfRecord(std::get<RunRecord>(record), *settings.recordPath);
    if (set.chains.empty() || set.chains.front().samplePaths.empty()) {
      reportError(err, "the run record " + *settings.recordPath + " names no completed sample");
      return 1;
    }
  } else {
    set = sampleSetOfRun(settings.run);
  }
  // The program's one setting of the count, now that the run names it.
  nodeCount = set.nVars;
  const auto read = readChains(set);
  if (const auto* error = std::get_if<ReadError>(&read)) {
    reportError(err, describe(*error));
    return 1;
  }
  const auto& chains = std::get<std::vector<ChainStatistics>>(read);
  const std::size_t samplesPerChain = chains.front().series.front().size();
  const std::vector<StatisticSummary> summaries = summarise(chains, exactValues(set.nVars));

  out << "Summary of " << plural(chains.size(), "chain") << ", "
      << plural(samplesPerChain, "sample") << " per chain, graphs on "
      << plural(static_cast<std::size_t>(set.nVars), "node") << "\n"
      << alignedText(summaryTable(summaries, NumberStyle::Rounded));
  for (const std::string& line : warningLines(summaries, samplesPerChain)) out << line << "\n";
  out << std::flush;

  int status = 0;
  const auto save = [&](const std::string& path, const std::string& text) {
    if (const auto error = writeTextFile(path, text)) {
      reportError(err, describe(*error));
      status = 1;
    }
  };
  if (settings.csvPath)
    save(*settings.csvPath, csvText(summaryTable(summaries, NumberStyle::Full)));
  if (settings.tracePath) save(*settings.tracePath, traceSvg(chains));
  return status;
}

}  // namespace

int runSummary(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const SummaryCommandLine commandLine = parseSummaryCommandLine(arguments);
  if (std::holds_alternative<ShowHelp>(commandLine)) {
    out << summaryHelpText() << std::flush;
    return 0;
  }
  if (const auto* error = std::get_if<OptionError>(&commandLine)) {
    reportError(err, error->message + " (see --help)");
    return 2;
  }
  const auto& settings = std::get<SummarySettings>(commandLine);
  try {
    return summary(settings, out, err);
  } catch (const std::bad_alloc&) {
    reportError(err, "out of memory for the samples of " + settings.run.savePath);
    return 1;
  }
}

}  // namespace mvrcg

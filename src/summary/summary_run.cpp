/*
 * Runs a summary from command line to exit status: it finds the run's samples, reads the chains,
 * diagnoses each statistic and writes the table, its notes and the requested files. Failures
 * travel as Problem values and become a message and a status in summary(); running out of memory
 * is caught one level up, in runSummary. The sample selection is shared by most steps and may
 * still change after reading, when a warm-up is found, so whatever counts or labels samples has to
 * follow that point.
 */
#include "summary/summary_run.hpp"

#include <atomic>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "common/memory_budget.hpp"
#include "common/program_messages.hpp"
#include "diagnostics/diagnostics.hpp"
#include "diagnostics/warmup.hpp"
#include "graph/text_file.hpp"
#include "run/run_files.hpp"
#include "summary/exact_values.hpp"
#include "summary/html_report.hpp"
#include "summary/report.hpp"
#include "summary/sample_set.hpp"
#include "summary/summary_options.hpp"
#include "summary/trace_plot.hpp"

namespace mvrcg {

namespace {

constexpr const char* PROGRAM = "mvrcg-summary";

void reportError(std::ostream& err, const std::string& message) {
  reportProblem(err, PROGRAM, message);
}

// The statistics diagnosed at once, each on a thread of its own: each takes a working copy of
// its draws (which BYTES_PER_KEPT_SAMPLE allows for), and the results do not depend on how many.
constexpr std::size_t DIAGNOSED_AT_ONCE = 6;

// Gives one summary per statistic, in the order of the Statistic values whichever thread made it.
// It needs at least one chain, and chains of equal length.
std::vector<StatisticSummary> summarise(const std::vector<ChainStatistics>& chains,
                                        const std::optional<ExactValues>& exact,
                                        std::int64_t transitionsPerDraw) {
  // Sized before any thread starts: each index is handled by one thread, which writes its own
  // element only, so no lock is needed and no element moves meanwhile.
  std::vector<StatisticSummary> summaries(STATISTIC_COUNT);
  const auto summariseStatistic = [&](std::size_t s) {
    const auto statistic = static_cast<Statistic>(s);
    ChainViews draws;
    for (const auto& chain : chains) draws.emplace_back(chain.series[s]);
    StatisticSummary& summary = summaries[s];
    summary.name = statisticRow(s).name;
    summary.diagnostics = diagnose(draws);
    if (exact) summary.exact = exactMean(*exact, statistic).value();
    if (isIndicator(statistic)) {
      Hits hits;
      for (const auto& chain : draws) {
        hits.draws += static_cast<std::int64_t>(chain.size());
        // The comparison adds 1 for each nonzero draw: the draws 1, 0, 1, 1 give 3 hits in 4
        // draws.
        for (double v : chain) hits.hits += v != 0.0;
      }
      summary.hits = hits;
    }
    summary.transitionsPerDraw = transitionsPerDraw;
    // The first chain's length stands for all: 4 chains of 1000 draws count as 4000.
    summary.draws = static_cast<std::int64_t>(draws.size() * draws.front().size());
    // The second argument counts the pairs of chain and statistic over the whole run, not just the
    // chains compared here. The answer holds a position among the chains, which is turned into the
    // chain's id, since with --chain-id the ids need not start at 0.
    if (const auto apart = disagreeingChain(draws, chains.size() * STATISTIC_COUNT))
      summary.apartChain = ApartChain{chains[apart->chain].chainId, *apart};
  };
  // Hands out the statistics: each increment gives a different index, and a thread stops at its
  // first index past the end. A thread with a slow statistic thus does not hold up the others.
  std::atomic<std::size_t> next = 0;
  const auto work = [&] {
    for (std::size_t s; (s = next++) < STATISTIC_COUNT;) summariseStatistic(s);
  };
  {
    // A jthread joins when destroyed, so the end of this block waits for all helpers. Only then
    // are the summaries complete, and the counter and the lambdas that the helpers use must
    // outlive the block.
    std::vector<std::jthread> helpers;
    // Where no thread can be started, the work is all done here.
    try {
      // Counts from 1 because the calling thread is one of the six. If starting a thread fails,
      // the helpers already running go on, and the shared counter leaves the rest to them and to
      // this thread.
      for (std::size_t k = 1; k < DIAGNOSED_AT_ONCE; ++k) helpers.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
  }
  return summaries;
}

// --warmup auto: the run's warm-up (runWarmup over every statistic of every chain), in kept
// samples, dropped from the front of every series; the selection then names it in samples of
// the run.
RunWarmup dropFoundWarmup(std::vector<ChainStatistics>& chains, SampleSelection& selection) {
  // Pointers, ordered by chain and then statistic, spare a copy of all draws.
  std::vector<std::vector<const std::vector<double>*>> all;
  for (const ChainStatistics& chain : chains) {
    auto& series = all.emplace_back();
    for (const std::vector<double>& statistic : chain.series) series.push_back(&statistic);
  }
  // The search has to see the full series, so it comes before the erasing. One count is then
  // dropped from every chain, which keeps their lengths equal.
  RunWarmup found = runWarmup(all);
  for (ChainStatistics& chain : chains)
    for (std::vector<double>& series : chain.series)
      series.erase(series.begin(), series.begin() + static_cast<std::ptrdiff_t>(found.draws));
  // Found in kept samples but stored in samples of the run: 30 draws at a thinning of 10 become a
  // warm-up of 300. The parser left the warm-up at 0 for "auto", so nothing is overwritten.
  selection.warmup = static_cast<std::int64_t>(found.draws) * selection.thin;
  selection.warmupFound = true;
  return found;
}

std::string plural(std::size_t count, const std::string& word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

Result<SampleSet> sampleSetOf(const SummarySettings& settings) {
  if (!settings.recordPath) {
    // A run named by its arguments takes the bounds of a restricted target from its record,
    // where one lies beside the samples, so that the exact values are those of its set, and
    // its kernel, which the advice names.
    SampleSet set = sampleSetOfRun(settings.run);
    // A record is optional here: if it cannot be read, the set stays as the arguments describe it.
    // One for another number of nodes is passed over, since its bounds belong to different graphs.
    const auto record = readRunRecord(runRecordPath(settings.run));
    if (const auto* found = std::get_if<RunRecord>(&record))
      if (found->settings.nVars == settings.run.nVars) {
        set.settings.bounds = found->settings.bounds;
        set.settings.kernel = found->settings.kernel;
      }
    return set;
  }
  // Here the record is the only description of the run, so failing to read it ends the summary.
  auto record = readRunRecord(*settings.recordPath);
  if (const auto* why = std::get_if<Problem>(&record))
    return problemOf(ProblemKind::Read,
                     "cannot use the run record " + why->where + ": " + why->what);
  SampleSet set = sampleSetOfRecord(std::get<RunRecord>(record), *settings.recordPath);
  // A readable record may still name no finished sample. Stopping here matters because summary()
  // goes on to use the first chain and its first series.
  if (set.chainIds.empty() || set.samplesPerChain == 0)
    return problemOf(ProblemKind::Data,
                     "the run record " + *settings.recordPath + " names no completed sample");
  return set;
}

// Problems with the input end the run at once with status 1. After the table is printed, a failed
// file only sets the status, and the other files are still tried.
int summary(const SummarySettings& settings, std::ostream& out, std::ostream& err) {
  // Before the run is read: its outputs will replace what is at their paths.
  for (const auto& path : {settings.csvPath, settings.tracePath, settings.htmlPath})
    if (path)
      if (const auto problem = outputPathProblem(*path)) {
        reportError(err, describe(*problem));
        return 1;
      }
  const auto found = sampleSetOf(settings);
  if (const auto* why = std::get_if<Problem>(&found)) {
    reportError(err, describe(*why));
    return 1;
  }
  const SampleSet& set = std::get<SampleSet>(found);
  // A planned run's record brings the warm-up and spacing it chose, unless others are asked for.
  SampleSelection selection = settings.selection;
  // The plan is taken whole or not at all: it replaces both the warm-up and the thinning, and is
  // never mixed with a selection from the command line.
  const bool planned = set.planned && !settings.findWarmup && !selection.dropsSamples();
  if (planned) selection = *set.planned;
  auto read = readChains(set, selection, memoryAvailable());
  if (const auto* why = std::get_if<Problem>(&read)) {
    reportError(err, describe(*why));
    // The hint is for a run named by its arguments, where a mistyped one can point to files that
    // do not exist.
    if (!settings.recordPath)
      if (const auto hint = runFoundBeside(settings.run)) reportError(err, "hint: " + *hint);
    return 1;
  }
  auto& chains = std::get<std::vector<ChainStatistics>>(read);
  std::optional<RunWarmup> warmupEnd;
  // Must come before the counts below: it shortens the series and changes the selection, on which
  // the heading, the notes and the pictures rely.
  if (settings.findWarmup) warmupEnd = dropFoundWarmup(chains, selection);
  const std::size_t samplesPerChain = chains.front().series.front().size();
  // Kept draws lie `thin` samples apart: 100 transitions between samples and a thinning of 5 make
  // 500 per draw.
  const std::int64_t transitionsPerDraw =
      static_cast<std::int64_t>(set.settings.nItsBetweenSamples) * selection.thin;
  const std::optional<ExactValues> exact = exactValues(set.settings.nVars, set.settings.bounds);
  const std::vector<StatisticSummary> summaries = summarise(chains, exact, transitionsPerDraw);

  const std::string heading =
      "Summary of " + plural(chains.size(), "chain") + ", " + plural(samplesPerChain, "sample") +
      " per chain" + (selection.dropsSamples() ? " (" + selectionText(selection) + ")" : "") +
      ", graphs on " + plural(static_cast<std::size_t>(set.settings.nVars), "node");
  // Gathered in a list rather than printed at once, because the same lines also go into the report
  // page.
  std::vector<std::string> notes = warningLines(summaries, samplesPerChain);
  for (std::string& line :
       apartChainLines(summaries, chains.size(), set.settings.nVars, set.settings.kernel))
    notes.push_back(std::move(line));
  if (warmupEnd) {
    // The chains' ends are counted in kept samples, so they are scaled like the warm-up itself: an
    // end of 12 at a thinning of 5 is printed as 60.
    const auto inSamples = [&](std::size_t kept) {
      return std::to_string(static_cast<std::int64_t>(kept) * selection.thin);
    };
    std::string ends;
    for (std::size_t end : warmupEnd->chainEnds)
      ends += (ends.empty() ? "" : ", ") + inSamples(end);
    notes.push_back("note: warm-up of " +
                    plural(static_cast<std::size_t>(selection.warmup), "sample") +
                    " per chain found by MSER-5 (chains' ends " + ends +
                    ": each the latest over the chain's statistics of the cuts that lie at least " +
                    formatted(WARMUP_LEAST_Z, "%.0f") +
                    " standard errors off the rest; the latest dropped from every chain)");
    // The outer index is the statistic and the entries are positions among the chains, which are
    // translated into chain ids for the reader.
    for (std::size_t s = 0; s < warmupEnd->leftOut.size(); ++s) {
      const std::vector<std::size_t>& left = warmupEnd->leftOut[s];
      if (left.empty()) continue;
      std::string which;
      for (std::size_t c : left)
        which += (which.empty() ? "" : ", ") + std::to_string(chains[c].chainId);
      notes.push_back("note: " + std::string(statisticRow(s).name) +
                      " left out of the warm-up in " + (left.size() == 1 ? "chain " : "chains ") +
                      which + ": its rarer value comes to fewer than " +
                      formatted(WARMUP_LEAST_RARER, "%.0f") + " independent samples there");
    }
    if (!warmupEnd->resolved)
      notes.push_back(
          "warning: the warm-up found reaches the half of the samples that MSER-5 may drop: the "
          "chains may not have settled, and the " +
          std::to_string(samplesPerChain) +
          " samples kept per chain are too few to tell; run longer");
  }
  // Relies on a set with a plan also carrying its target.
  if (planned)
    notes.push_back("note: the warm-up and spacing that the run chose for --target-ess " +
                    std::to_string(*set.targetEss) + " (--warmup " +
                    std::to_string(selection.warmup) + " --thin " + std::to_string(selection.thin) +
                    "; give --warmup or --thin for others)");
  // The run's own spacing, not transitionsPerDraw: the thinning is handed over separately and
  // would otherwise be counted twice.
  const std::int64_t transitionsPerSample = set.settings.nItsBetweenSamples;
  if (const auto spacing = spacingLine(summaries, selection.thin, transitionsPerSample))
    notes.push_back(*spacing);
  out << heading << "\n" << alignedText(summaryTable(summaries, NumberStyle::Rounded));
  for (const std::string& line : notes) out << line << "\n";
  // Flushed before any file is written, so the table is out even if a write fails.
  out << std::flush;

  int status = 0;
  const auto save = [&](const std::string& path, const std::string& text) {
    if (const auto error = writeTextFile(path, text)) {
      reportError(err, describe(*error));
      status = 1;
    }
  };
  // The CSV carries the numbers in full, unlike the rounded table on the screen.
  if (settings.csvPath)
    save(*settings.csvPath, csvText(summaryTable(summaries, NumberStyle::Full)));
  TraceTitle title;
  title.nVars = set.settings.nVars;
  title.transitionsBetweenSamples = set.settings.nItsBetweenSamples;
  title.chains = chains.size();
  title.seed = set.seed;
  // The final selection, found warm-up included: the plots subtract its warm-up and divide by its
  // thinning to place sample numbers on their axis.
  title.selection = selection;
  if (settings.tracePath)
    save(*settings.tracePath, traceSvg(chains, settings.traceStatistic, title));
  if (settings.htmlPath)
    save(*settings.htmlPath, htmlReport({heading, title, summaries, exact, notes}, chains));
  return status;
}

}  // namespace

int runSummary(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const SummaryCommandLine commandLine = parseSummaryCommandLine(arguments);
  if (std::holds_alternative<ShowHelp>(commandLine)) {
    out << summaryHelpText() << std::flush;
    return 0;
  }
  if (std::holds_alternative<ShowVersion>(commandLine)) {
    out << versionLine(PROGRAM) << std::endl;
    return 0;
  }
  // Only the text is printed, followed by the usage, and the status differs from that of a failed
  // run.
  if (const auto* error = std::get_if<Problem>(&commandLine)) {
    reportError(err, error->what);
    err << summaryUsageText() << "Run 'mvrcg-summary --help' for the options." << std::endl;
    return USAGE_ERROR_STATUS;
  }
  // The three other alternatives have returned above, so the settings are what is left and this
  // cannot throw.
  const auto& settings = std::get<SummarySettings>(commandLine);
  try {
    return summary(settings, out, err);
  } catch (const std::bad_alloc&) {
    // By now the unwinding has released the chains held by summary(), which leaves room to build
    // the message. It names the run the way the user did, by record or by save path.
    reportError(err, "out of memory for the samples of " +
                         (settings.recordPath ? *settings.recordPath : settings.run.savePath));
    return 1;
  }
}

}  // namespace mvrcg

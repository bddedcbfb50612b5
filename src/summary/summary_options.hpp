#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "run/run_arguments.hpp"
#include "summary/sample_set.hpp"
#include "summary/statistics.hpp"

namespace mvrcg {

// What the summary is asked to do: which run's samples to read and where to put the extras.
struct SummarySettings {
  // The sampler run's own n_vars, n_itsBetweenSamples, n_samples, savePath and layout, from
  // which its sample file names follow.
  RunSettings run;
  // Instead of the four arguments: the run record, which names every chain of the run.
  std::optional<std::string> recordPath;
  SampleSelection selection;
  // --warmup auto: the warm-up is found from the samples (MSER-5) instead of given.
  bool findWarmup = false;
  std::optional<std::string> csvPath;
  std::optional<std::string> tracePath;
  std::optional<std::string> htmlPath;  // the report page
  Statistic traceStatistic = STAT_ADJACENCIES;
};

using SummaryCommandLine = std::variant<SummarySettings, ShowHelp, ShowVersion, Problem>;

// Options first ("--csv FILE" or "--csv=FILE", "--help", "--version", ...; "--" ends them),
// then the four arguments of the sampler run. Unlike the sampler, the numbers are read
// strictly, so that a typing error names the argument instead of summarising some other run.
SummaryCommandLine parseSummaryCommandLine(const std::vector<std::string>& arguments);

// The lines that show how the program is called, for a wrong command line.
std::string summaryUsageText();

// The usage, what the program does, and its options, for --help.
std::string summaryHelpText();

}  // namespace mvrcg

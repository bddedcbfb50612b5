#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "run/run_arguments.hpp"

namespace mvrcg {

// What the summary is asked to do: which run's samples to read and where to put the extras.
struct SummarySettings {
  // The sampler run's own n_vars, n_itsBetweenSamples, n_samples and savePath, from which its
  // sample file names follow.
  RunSettings run;
  // Instead of the four arguments: the run record, which names every chain of the run.
  std::optional<std::string> recordPath;
  std::optional<std::string> csvPath;
  std::optional<std::string> tracePath;
};

using SummaryCommandLine = std::variant<SummarySettings, ShowHelp, OptionError>;

// Options first ("--csv FILE" or "--csv=FILE", "--trace FILE", "--help"; "--" ends them), then
// the four arguments of the sampler run. Unlike the sampler, the numbers are read strictly, so
// that a typing error names the argument instead of summarising some other run.
SummaryCommandLine parseSummaryCommandLine(const std::vector<std::string>& arguments);

std::string summaryHelpText();

}  // namespace mvrcg

#pragma once

#include <string>
#include <variant>
#include <vector>

#include "common/option_table.hpp"
#include "run/run_arguments.hpp"
#include "run/run_settings.hpp"

namespace mvrcg {

// Whether the live progress line is drawn on standard error: by default only when standard error
// is a terminal, or as --progress and --no-progress force it.
enum class ProgressDisplay { WhenTerminal, Shown, Hidden };

// What a run shows as it goes, which changes nothing that it writes.
struct RunDisplay {
  ProgressDisplay progress = ProgressDisplay::WhenTerminal;
  bool quiet = false;  // --quiet: of standard output only the seed, ratio and time lines
};

// A new run of these settings.
struct FreshRun {
  RunSettings settings;
  RunDisplay display;
};

// --resume RECORD: continue the run of that record, whose settings it holds.
struct ResumeRun {
  std::string recordPath;
  RunDisplay display;
};

using CommandLine =
    std::variant<FreshRun, ResumeRun, ShowHelp, ShowVersion, WrongArgumentCount, Problem>;

// The sampler's command line: options first, starting with "--" ("--" ends them), then the
// positional arguments as completeRunSettings reads them; --resume takes only the display
// options beside it.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The usage text of --help, options included.
std::string helpText();

}  // namespace mvrcg

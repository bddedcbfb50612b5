#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "chain/generator.hpp"
#include "chain/kernel/kernel.hpp"
#include "chain/target_set.hpp"
#include "common/option_table.hpp"
#include "run/run_settings.hpp"

namespace mvrcg {

// --resume RECORD: continue the run of that record, whose arguments it holds.
struct ResumeRun {
  std::string recordPath;
  ProgressDisplay progress = ProgressDisplay::WhenTerminal;
  bool quiet = false;
};

struct WrongArgumentCount {};
using CommandLine =
    std::variant<RunSettings, ResumeRun, ShowHelp, ShowVersion, WrongArgumentCount, OptionError>;

// Options come first and start with "--"; "--" ends them. The three positional numbers must be
// whole decimal numbers that fit an int ("-3" is a number and not an option); any other text is
// a usage error that names it. A negative n_itsBetweenSamples or n_samples runs as zero and
// earns a warning. An option among or after the positional arguments (but for
// savePath, which is used verbatim) is an error that names it.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The rows of the options that the programs reading a run share with the sampler: --chains,
// --chain-id and --layout, with the sampler's help lines.
OptionRow<RunSettings> chainsOption();
OptionRow<RunSettings> chainIdOption();
OptionRow<RunSettings> layoutOption();
// The row of --kernel, for every program that runs the chain.
OptionRow<Kernel> kernelOption();
// The row of --generator, with the program's own help text.
OptionRow<Generator> generatorOption(std::string help);
// The rows of the bounds of a restricted target, --max-edges and the like, one per bound, for
// every program that samples, enumerates or counts a restricted set.
std::vector<OptionRow<EdgeBounds>> boundOptions();

// The usage text of --help, options included.
std::string helpText();

}  // namespace mvrcg

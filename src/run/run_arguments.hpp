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
#include "run/layout_name.hpp"

namespace mvrcg {

// More chains than this in one process would be threads far beyond any machine's cores; larger
// families are run as several processes with --chain-id.
inline constexpr std::uint32_t MAX_CHAINS = 4096;

// Whether the live progress line is drawn on standard error: by default only when standard error
// is a terminal, or as --progress and --no-progress force it.
enum class ProgressDisplay { WhenTerminal, Shown, Hidden };

// Everything a sampling run is configured by.
struct RunSettings {
  std::int32_t nVars = 0;
  std::int32_t nItsBetweenSamples = 0;
  std::int32_t nSamples = 0;
  std::string savePath;
  std::optional<std::uint32_t> seed;  // none: a fresh seed (resolvedSeed)
  std::uint32_t chains = 1;           // chains of this process, one thread each
  std::uint32_t firstChainId = 0;     // the run holds chains firstChainId .. + chains - 1
  ProgressDisplay progress = ProgressDisplay::WhenTerminal;
  SampleLayout layout = SampleLayout::Files;  // --layout
  bool statistics = false;                    // --statistics: a statistics table per chain
  Generator generator = DEFAULT_GENERATOR;    // --generator
  EdgeBounds bounds;                          // --max-edges and the like: a restricted target
  // --target-ess N: stop once the kept samples of every statistic are worth N independent ones.
  std::optional<std::uint32_t> targetEss;
  Kernel kernel = Kernel::Local;  // --kernel NAME: the transitions' proposal kernel
  // --start RECORD: each chain starts from the last sample of its namesake in that earlier run.
  std::optional<std::string> startRecord;
  bool quiet = false;  // --quiet: of standard output only the seed, ratio and time lines
  // One line per count below zero, which runs as zero.
  std::vector<std::string> warnings;
};

// --resume RECORD: continue the run of that record, whose arguments it holds.
struct ResumeRun {
  std::string recordPath;
  ProgressDisplay progress = ProgressDisplay::WhenTerminal;
  bool quiet = false;
};

struct WrongArgumentCount {};
using CommandLine =
    std::variant<RunSettings, ResumeRun, ShowHelp, ShowVersion, WrongArgumentCount, Problem>;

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

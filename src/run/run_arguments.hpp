#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "chain/generator.hpp"
#include "chain/kernel/kernel.hpp"
#include "chain/target_set.hpp"
#include "common/option_table.hpp"
#include "run/run_settings.hpp"

namespace mvrcg {

// What the arguments after the options of a run's command line make: the run's settings, or why
// not (a usage error, or not the four positional arguments).
struct WrongArgumentCount {};
using RunArguments = std::variant<RunSettings, WrongArgumentCount, Problem>;

// The rows of the options that make a run, in the order of the sampler's --help: --seed, --chains,
// --chain-id, --target-ess, --kernel, --start, --layout, --statistics, --generator and the bounds.
std::vector<OptionRow<RunSettings>> runOptions();

// The settings of options read into `settings` and the positional arguments after them. The
// three positional numbers must be whole decimal numbers that fit an int ("-3" is a number and
// not an option); any other text is a usage error that names it. A negative n_itsBetweenSamples
// or n_samples runs as zero and earns a warning. An option among or after the positional
// arguments (but for savePath, which is used verbatim) is an error that names it.
RunArguments completeRunSettings(RunSettings settings, const ParsedOptions& parsed);

// The settings that a run's command-line arguments give (without the program name): how a record
// written before it kept its settings as members is read. The flags that only changed what the
// run showed (--progress, --no-progress, --quiet), which such arguments may hold, are read and
// change nothing.
RunArguments runSettingsOfArguments(const std::vector<std::string>& arguments);

// The rows of the options that the programs reading a run share with the sampler: --chains,
// --chain-id and --layout, with the sampler's help lines.
OptionRow<RunSettings> chainsOption();
OptionRow<RunSettings> chainIdOption();
OptionRow<RunSettings> layoutOption();
// The row of --seed, for every program that seeds chains: a number from 0 to 4294967295 after
// `valueName` in --help, with the program's `help`.
OptionRow<std::optional<std::uint32_t>> seedOption(std::string valueName, std::string help);
// The row of --kernel, for every program that runs the chain.
OptionRow<Kernel> kernelOption();
// The row of --generator, its help the program's `lead` and the generators' names joined by
// `separator`, each with what `describe` says of it (by default nothing).
OptionRow<Generator> generatorOption(
    std::string lead, std::string_view separator,
    const std::function<std::string_view(Generator)>& describe = {});
// The names that --kernel, --generator and --layout take, as a usage line lists them:
// "local|mixed|component".
std::string kernelUsageNames();
std::string generatorUsageNames();
std::string layoutUsageNames();
// The rows of the bounds of a restricted target, --max-edges and the like, one per bound, for
// every program that samples, enumerates or counts a restricted set.
std::vector<OptionRow<EdgeBounds>> boundOptions();

}  // namespace mvrcg

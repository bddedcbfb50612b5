#include "summary/summary_options.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>

namespace mvrcg {

namespace {

struct Bounds {
  std::int32_t least;
  const char* description;
};

constexpr Bounds NODE_BOUNDS = {0, "n_vars takes a whole number of at least 0"};
constexpr Bounds ITERATION_BOUNDS = {std::numeric_limits<std::int32_t>::min(),
                                     "n_itsBetweenSamples takes a whole number"};
constexpr Bounds SAMPLE_BOUNDS = {1, "n_samples takes a whole number of at least 1"};

std::variant<std::int32_t, OptionError> numberOf(std::string_view text, const Bounds& bounds) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < bounds.least)
    return OptionError{std::string(bounds.description) + ", not '" + std::string(text) + "'"};
  return value;
}

}  // namespace

SummaryCommandLine parseSummaryCommandLine(const std::vector<std::string>& arguments) {
  SummarySettings settings;
  std::size_t next = 0;
  for (; next < arguments.size() && arguments[next].rfind("--", 0) == 0; ++next) {
    const std::string& argument = arguments[next];
    if (argument == "--") {
      ++next;
      break;
    }
    if (argument == "--help") return ShowHelp{};
    const auto equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const bool chainOption = name == "--chains" || name == "--chain-id";
    std::optional<std::string> chainValue;
    std::optional<std::string>* target = name == "--csv"      ? &settings.csvPath
                                         : name == "--trace"  ? &settings.tracePath
                                         : name == "--record" ? &settings.recordPath
                                         : chainOption        ? &chainValue
                                                              : nullptr;
    if (target == nullptr) return OptionError{"unknown option '" + argument + "'"};
    const std::string needs = chainOption ? " needs a value" : " needs a file name";
    if (equals != std::string::npos) {
      *target = argument.substr(equals + 1);
    } else if (next + 1 < arguments.size()) {
      *target = arguments[++next];
    } else {
      return OptionError{name + needs};
    }
    if ((*target)->empty()) return OptionError{name + needs};
    bool known = false;
    if (chainOption)
      if (auto error = readNumericOption(name, *chainValue, settings.run, known)) return *error;
  }
  if (settings.run.chains - 1 > std::numeric_limits<std::uint32_t>::max() - settings.run.firstChainId)
    return OptionError{"--chain-id with --chains goes past the largest chain id"};
  if (settings.recordPath) {
    if (next < arguments.size() || settings.run.chains != 1 || settings.run.firstChainId != 0)
      return OptionError{"--record takes no run arguments and no --chains or --chain-id: the "
                         "record names the run's chains"};
    return settings;
  }
  if (arguments.size() - next != 4)
    return OptionError{"expected the 4 arguments n_vars n_itsBetweenSamples n_samples savePath, "
                       "got " + std::to_string(arguments.size() - next)};
  RunSettings& run = settings.run;
  const struct {
    std::int32_t* value;
    const Bounds& bounds;
  } numbers[] = {{&run.nVars, NODE_BOUNDS},
                 {&run.nItsBetweenSamples, ITERATION_BOUNDS},
                 {&run.nSamples, SAMPLE_BOUNDS}};
  for (std::size_t k = 0; k < std::size(numbers); ++k) {
    const auto number = numberOf(arguments[next + k], numbers[k].bounds);
    if (const auto* error = std::get_if<OptionError>(&number)) return *error;
    *numbers[k].value = std::get<std::int32_t>(number);
  }
  run.savePath = arguments[next + 3];
  return settings;
}

std::string summaryHelpText() {
  return "Usage: mvrcg-summary [--chains K] [--chain-id J] [--csv FILE] [--trace FILE.svg]\n"
         "                     n_vars n_itsBetweenSamples n_samples savePath\n"
         "       mvrcg-summary [--csv FILE] [--trace FILE.svg] --record RUN.run.json\n"
         "\n"
         "Reads the sample files that 'mvrcg-sampler n_vars n_itsBetweenSamples n_samples\n"
         "savePath' wrote and prints, for each statistic of the sampled graphs, its mean, the\n"
         "Monte Carlo standard error of the mean, the bulk effective sample size and the\n"
         "rank-normalised split R-hat, with a warning for each statistic whose R-hat is above\n"
         "1.01 or whose effective sample size is below 400. For graphs on up to 6 nodes it\n"
         "also prints the exact value that each mean estimates (the uniform mean over all\n"
         "essential graphs on n_vars nodes) and z, the estimate's distance from it in\n"
         "standard errors.\n"
         "\n"
         "Options:\n"
         "  --chains K     read chains J to J+K-1 of the run, as the sampler numbered them\n"
         "                 (default 1)\n"
         "  --chain-id J   the first chain to read (default 0)\n"
         "  --record FILE  read the chains that the sampler's run record FILE names, as far\n"
         "                 as every one of them has come\n"
         "  --csv FILE     also write the table as CSV to FILE\n"
         "  --trace FILE   write a trace plot and a histogram of the adjacencies per sample\n"
         "                 as an SVG picture to FILE\n"
         "  --help         show this text\n";
}

}  // namespace mvrcg

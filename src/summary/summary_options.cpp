#include "summary/summary_options.hpp"

#include <algorithm>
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
constexpr Bounds WARMUP_BOUNDS = {0, "--warmup takes auto or a whole number of at least 0"};
constexpr Bounds THIN_BOUNDS = {1, "--thin takes a whole number of at least 1"};

std::variant<std::int32_t, OptionError> numberOf(std::string_view text, const Bounds& bounds) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < bounds.least)
    return OptionError{std::string(bounds.description) + ", not '" + std::string(text) + "'"};
  return value;
}

}  // namespace

std::optional<Statistic> statisticNamed(std::string_view name) {
  std::string spaced(name);
  const auto isBlankMark = [](char c) { return c == '-' || c == '_'; };
  std::replace_if(spaced.begin(), spaced.end(), isBlankMark, ' ');
  for (std::size_t s = 0; s < STATISTIC_COUNT; ++s)
    if (spaced == STATISTIC_NAMES[s]) return static_cast<Statistic>(s);
  return std::nullopt;
}

namespace {

// Reads the value of the option `name` into `settings`.
std::optional<OptionError> readOption(const std::string& name, const std::string& value,
                                      SummarySettings& settings) {
  const auto whole = [&](std::int64_t& target, const Bounds& bounds) -> std::optional<OptionError> {
    const auto number = numberOf(value, bounds);
    if (const auto* error = std::get_if<OptionError>(&number)) return *error;
    target = std::get<std::int32_t>(number);
    return std::nullopt;
  };
  if (name == "--warmup") {
    settings.findWarmup = value == "auto";
    if (settings.findWarmup) {
      settings.selection.warmup = 0;
      return std::nullopt;
    }
    return whole(settings.selection.warmup, WARMUP_BOUNDS);
  }
  if (name == "--thin") return whole(settings.selection.thin, THIN_BOUNDS);
  if (name == "--csv") {
    settings.csvPath = value;
  } else if (name == "--trace") {
    settings.tracePath = value;
  } else if (name == "--html") {
    settings.htmlPath = value;
  } else if (name == "--record") {
    settings.recordPath = value;
  } else if (name == "--layout") {
    const std::optional<SampleLayout> layout = layoutNamed(value);
    if (!layout)
      return OptionError{"--layout takes files, stream, stream.gz or none, not '" + value + "'"};
    settings.run.layout = *layout;
  } else if (name == "--trace-statistic") {
    const std::optional<Statistic> statistic = statisticNamed(value);
    if (!statistic) {
      std::string names;
      for (const char* known : STATISTIC_NAMES)
        names += std::string(names.empty() ? "" : ", ") + "'" + known + "'";
      return OptionError{"--trace-statistic takes one of " + names + ", not '" + value + "'"};
    }
    settings.traceStatistic = *statistic;
  } else {
    // --chains and --chain-id, as the sampler reads them
    return readNumericOption(name, value, settings.run);
  }
  return std::nullopt;
}

// Every option but --help and --version takes a value; these four take a file name.
struct OptionName {
  std::string_view name;
  bool takesFile;
};
constexpr OptionName OPTIONS[] = {
    {"--csv", true},      {"--trace", true},   {"--html", true},
    {"--record", true},   {"--warmup", false},
    {"--thin", false},    {"--layout", false}, {"--trace-statistic", false}, {"--chains", false},
    {"--chain-id", false}};

const OptionName* optionNamed(std::string_view name) {
  for (const OptionName& option : OPTIONS)
    if (option.name == name) return &option;
  return nullptr;
}

}  // namespace

SummaryCommandLine parseSummaryCommandLine(const std::vector<std::string>& arguments) {
  SummarySettings settings;
  std::size_t next = 0;
  bool layoutGiven = false;
  for (; next < arguments.size() && arguments[next].rfind("--", 0) == 0; ++next) {
    const std::string& argument = arguments[next];
    if (argument == "--") {
      ++next;
      break;
    }
    if (argument == "--help") return ShowHelp{};
    if (argument == "--version") return ShowVersion{};
    const auto equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const OptionName* option = optionNamed(name);
    if (option == nullptr) return OptionError{"unknown option '" + argument + "'"};
    std::string value;
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (next + 1 < arguments.size()) {
      value = arguments[++next];
    }
    if (value.empty())
      return OptionError{name + (option->takesFile ? " needs a file name" : " needs a value")};
    if (auto error = readOption(name, value, settings)) return *error;
    layoutGiven = layoutGiven || name == "--layout";
  }
  if (settings.run.chains - 1 >
      std::numeric_limits<std::uint32_t>::max() - settings.run.firstChainId)
    return OptionError{"--chain-id with --chains goes past the largest chain id"};
  if (settings.recordPath) {
    if (next < arguments.size() || settings.run.chains != 1 || settings.run.firstChainId != 0 ||
        layoutGiven)
      return OptionError{
          "--record takes no run arguments and no --chains, --chain-id or "
          "--layout: the record names the run's chains and their layout"};
    return settings;
  }
  if (arguments.size() - next != 4)
    return OptionError{
        "expected the 4 arguments n_vars n_itsBetweenSamples n_samples savePath, "
        "got " +
        std::to_string(arguments.size() - next)};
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

std::string summaryUsageText() {
  return "Usage: mvrcg-summary [OPTIONS] [--chains K] [--chain-id J]\n"
         "                     [--layout files|stream|stream.gz|none]\n"
         "                     n_vars n_itsBetweenSamples n_samples savePath\n"
         "       mvrcg-summary [OPTIONS] --record RUN.run.json\n"
         "       mvrcg-summary --help | --version\n";
}

std::string summaryHelpText() {
  return summaryUsageText() +
         "\n"
         "Reads the samples that 'mvrcg-sampler n_vars n_itsBetweenSamples n_samples savePath'\n"
         "wrote, one at a time, and prints for each statistic of the sampled graphs its mean,\n"
         "the Monte Carlo standard error of the mean, the bulk effective sample size, the\n"
         "rank-normalised split R-hat, the integrated autocorrelation time in transitions (iat)\n"
         "and the n_itsBetweenSamples that would make the samples near-independent (2 x iat).\n"
         "A warning names each statistic whose R-hat is above 1.01, whose effective sample size\n"
         "is below 400, or, for the two indicators, whose hits or misses are worth fewer than 10\n"
         "independent samples. For graphs on up to 6 nodes it also prints the exact value that\n"
         "each mean estimates (the uniform mean over all essential graphs on n_vars nodes) and\n"
         "z, the estimate's distance from it in standard errors.\n"
         "\n"
         "Options:\n"
         "  --chains K      read chains J to J+K-1 of the run, as the sampler numbered them\n"
         "                  (default 1)\n"
         "  --chain-id J    the first chain to read (default 0)\n"
         "  --layout L      how the run kept its samples, as the sampler's --layout: files\n"
         "                  (the default), stream, stream.gz or none (the statistics tables)\n"
         "  --record FILE   read the chains that the sampler's run record FILE names, in its\n"
         "                  layout, as far as every one of them has come\n"
         "  --warmup N      drop the first N samples of each chain (default 0); auto: find\n"
         "                  the end of the warm-up from the samples, by MSER-5 on every\n"
         "                  statistic of every chain, and drop up to the latest of them\n"
         "  --thin K        then keep every K-th sample (default 1)\n"
         "  --csv FILE      also write the table as CSV to FILE\n"
         "  --trace FILE    write a trace plot and a histogram of one statistic per sample as\n"
         "                  an SVG picture to FILE\n"
         "  --trace-statistic NAME\n"
         "                  the statistic of the trace plot, as the table names it, with '-'\n"
         "                  for blanks if you like (default adjacencies)\n"
         "  --html FILE     write a report page to FILE: the table with its warnings marked,\n"
         "                  for every statistic the traces of all chains, its running mean\n"
         "                  with +-2 MCSE and its distribution, and the last sample of each\n"
         "                  chain drawn as a graph; one HTML file that needs nothing else\n"
         "  --help          show this text\n"
         "  --version       show the version\n";
}

}  // namespace mvrcg

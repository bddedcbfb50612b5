#include "run/run_arguments.hpp"

#include <charconv>
#include <limits>
#include <string_view>

namespace mvrcg {

namespace {

constexpr std::uint32_t LARGEST_ID = std::numeric_limits<std::uint32_t>::max();

// A positional number: a whole decimal number (digits, with a sign if you like, after blanks as
// a shell may leave them) from
// INT32_MIN to INT32_MAX, so that "1e6", "10k", "five" or a path in the wrong place is refused
// instead of being read as atoi would read it. A count below zero runs as zero (no transitions,
// no samples), as it always has, but is told of: `consequence` says what it does; n_vars below
// zero is refused later, with the memory check. Otherwise why not, for the usage error.
std::variant<std::int32_t, Problem> readPositional(const char* name, const std::string& text,
                                                   std::vector<std::string>& warnings,
                                                   const char* consequence = nullptr) {
  std::int32_t value = 0;
  std::string_view number = text;
  while (!number.empty() && (number.front() == ' ' || number.front() == '\t'))
    number.remove_prefix(1);
  const bool plus = number.starts_with('+');
  const std::string_view digits = number.substr(plus ? 1 : 0);
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || (plus && digits.starts_with('-')) || ec != std::errc() ||
      end != digits.data() + digits.size())
    return Problem{ProblemKind::Argument, "", 0,
                   std::string(name) + " must be a whole number from 0 to " +
                       std::to_string(std::numeric_limits<std::int32_t>::max()) + ", not \"" +
                       text + "\""};
  if (consequence != nullptr && value < 0)
    warnings.push_back(std::string(name) + " " + std::to_string(value) +
                       " is negative: " + consequence);
  return value;
}

// An option written among or after the positional arguments, which the user meant as an option
// but which would be read as a number or counted as an extra argument; a savePath that starts
// with "--" stays what it is.
const std::string* misplacedOption(const std::vector<std::string>& positional) {
  for (std::size_t k = 0; k < positional.size(); ++k)
    if (k != 3 && positional[k].size() > 2 && positional[k].rfind("--", 0) == 0)
      return &positional[k];
  return nullptr;
}

// What the sampler's options set: a run's settings, or the record of a run to resume.
struct SamplerOptions {
  RunSettings settings;
  std::optional<std::string> resumeRecord;
};

// The sampler's options in the order of --help.
const std::vector<OptionRow<SamplerOptions>>& samplerOptions() {
  using Row = OptionRow<SamplerOptions>;
  static const std::vector<Row> table = [] {
    std::vector<Row> rows = {
        numberOption<SamplerOptions>(
            "--seed", "N", NumberBounds::between(0, LARGEST_ID),
            "seed the run with N (0 to 4294967295), so that the run can be\n"
            "repeated exactly; without it a fresh seed is drawn (the\n"
            "operating system's entropy, the clock and the process id);\n"
            "either is printed",
            [](SamplerOptions& o, std::int64_t v) {
              o.settings.seed = static_cast<std::uint32_t>(v);
            }),
        within(chainsOption(), &SamplerOptions::settings),
        within(chainIdOption(), &SamplerOptions::settings),
        numberOption<SamplerOptions>(
            "--target-ess", "N", NumberBounds::between(1, 100000000),
            "stop once every statistic's samples after the warm-up the run\n"
            "finds (MSER-5) are worth N independent ones over all chains\n"
            "(ESS >= N, R-hat <= 1.01), or at n_samples; the record keeps the\n"
            "decisions",
            [](SamplerOptions& o, std::int64_t v) {
              o.settings.targetEss = static_cast<std::uint32_t>(v);
            }),
        within(within(kernelOption(), &RunSettings::kernel), &SamplerOptions::settings),
        textOption<SamplerOptions>(
            "--start", "RECORD",
            "start each chain from the last sample of the chain of the same\n"
            "id of the earlier run of RECORD (any layout), an essential graph\n"
            "on the same nodes, instead of the empty graph",
            [](SamplerOptions& o, const std::string& record) -> std::optional<std::string> {
              if (record.empty()) return "needs a run record, not an empty name";
              o.settings.startRecord = record;
              return std::nullopt;
            }),
        within(layoutOption(), &SamplerOptions::settings),
        flagOption<SamplerOptions>("--statistics",
                                   "write per chain a table of each sample's edge counts and\n"
                                   "indicators as the run goes (.statistics.csv)",
                                   [](SamplerOptions& o) { o.settings.statistics = true; }),
        within(within(generatorOption(
                          "draw from G: \"philox\" (the default) Philox4x64-10, each chain\n"
                          "its own stream keyed by N and its chain id, every choice unbiased;\n"
                          "\"rand\" the C library's rand() taken modulo each count, which\n"
                          "repeats the draws of earlier versions but is slightly biased"),
                      &RunSettings::generator),
               &SamplerOptions::settings),
    };
    for (const auto& bound : boundOptions())
      rows.push_back(within(within(bound, &RunSettings::bounds), &SamplerOptions::settings));
    rows.insert(
        rows.end(),
        {
            flagOption<SamplerOptions>(
                "--progress",
                "draw the live progress on standard error even when it is not a\n"
                "terminal (--no-progress: never; by default: on a terminal only)",
                [](SamplerOptions& o) { o.settings.progress = ProgressDisplay::Shown; }),
            flagOption<SamplerOptions>(
                "--no-progress", "",
                [](SamplerOptions& o) { o.settings.progress = ProgressDisplay::Hidden; }),
            flagOption<SamplerOptions>(
                "--quiet",
                "print only the seed, ratio and time lines on standard output\n"
                "(no banner, announcement or line per 100 samples); warnings and\n"
                "errors stay",
                [](SamplerOptions& o) { o.settings.quiet = true; }),
            textOption<SamplerOptions>(
                "--resume", "RECORD",
                "continue the stopped or killed run of the run record RECORD\n"
                "from its last sample on disk, to the files an uninterrupted run\n"
                "would have written (run it from the same working folder)",
                [](SamplerOptions& o, const std::string& record) -> std::optional<std::string> {
                  if (record.empty()) return "needs a run record, not an empty name";
                  o.resumeRecord = record;
                  return std::nullopt;
                }),
            versionOption<SamplerOptions>("show the version"),
            helpOption<SamplerOptions>("show this text"),
        });
    return rows;
  }();
  return table;
}

// The options that --resume leaves to the run record but for these.
bool onlyDisplayOptions(const std::vector<std::string>& given) {
  for (const std::string& name : given)
    if (name != "--progress" && name != "--no-progress" && name != "--quiet" && name != "--resume")
      return false;
  return true;
}

}  // namespace

std::vector<OptionRow<EdgeBounds>> boundOptions() {
  // What each bound counts, in the words of its help line.
  static constexpr const char* COUNTED[] = {"edges", "neighbours at any node", "directed edges",
                                            "undirected edges", "bidirected edges"};
  static constexpr const char* VALUE_NAMES[] = {"M", "D", "K", "K", "K"};
  static_assert(std::size(COUNTED) == std::size(EDGE_BOUND_NAMES) &&
                std::size(VALUE_NAMES) == std::size(EDGE_BOUND_NAMES));
  std::vector<OptionRow<EdgeBounds>> rows;
  for (std::size_t k = 0; k < std::size(EDGE_BOUND_NAMES); ++k) {
    const EdgeBoundName& bound = EDGE_BOUND_NAMES[k];
    std::string help =
        std::string("only the essential graphs with at most ") + VALUE_NAMES[k] + " " + COUNTED[k];
    if (k == 0)
      help +=
          ":\nthe same chain, every proposal outside the bounds rejected, so\n"
          "that it is uniform on the set (bounds whose set the chain's moves\n"
          "are not known to connect are refused)";
    rows.push_back(numberOption<EdgeBounds>(
        bound.option, VALUE_NAMES[k],
        NumberBounds::between(0, std::numeric_limits<std::int32_t>::max()), std::move(help),
        [member = bound.member](EdgeBounds& bounds, std::int64_t value) {
          bounds.*member = static_cast<std::int32_t>(value);
        }));
  }
  return rows;
}

OptionRow<Generator> generatorOption(std::string help) {
  return textOption<Generator>(
      "--generator", "G", std::move(help),
      [](Generator& generator, const std::string& name) -> std::optional<std::string> {
        const std::optional<Generator> named = generatorNamed(name);
        if (!named) return takesNot(generatorNames(), name);
        generator = *named;
        return std::nullopt;
      });
}

OptionRow<Kernel> kernelOption() {
  return textOption<Kernel>(
      "--kernel", "K",
      "the proposals of a transition: \"local\" (the default) one of eight\n"
      "local changes at a drawn pair; \"mixed\" also reversing a directed\n"
      "edge or switching directed <-> bidirected; both keep the uniform law",
      [](Kernel& kernel, const std::string& name) -> std::optional<std::string> {
        const std::optional<Kernel> named = kernelNamed(name);
        if (!named) return takesNot(kernelNames(), name);
        kernel = *named;
        return std::nullopt;
      });
}

OptionRow<RunSettings> chainsOption() {
  return numberOption<RunSettings>(
      "--chains", "K", NumberBounds::between(1, MAX_CHAINS),
      "run K independent chains (1 to 4096) at once, one thread each;\n"
      "each draws from its own stream of N and its chain id, and every\n"
      "chain but 0 puts \".chain<id>\" in its file names",
      [](RunSettings& s, std::int64_t v) { s.chains = static_cast<std::uint32_t>(v); });
}

OptionRow<RunSettings> chainIdOption() {
  return numberOption<RunSettings>(
      "--chain-id", "J", NumberBounds::between(0, LARGEST_ID),
      "number this run's chains from J (default 0), so that K processes\n"
      "started with ids 0 to K-1 write what one --chains K run writes",
      [](RunSettings& s, std::int64_t v) { s.firstChainId = static_cast<std::uint32_t>(v); });
}

OptionRow<RunSettings> layoutOption() {
  return textOption<RunSettings>(
      "--layout", "L",
      "keep the samples as L: \"files\" (the default) one matrix file per\n"
      "sample; \"stream\" per chain one file of one line per sample\n"
      "(.samples.txt); \"stream.gz\" the same gzip-compressed; \"none\"\n"
      "no graphs at all, only the table of --statistics, which it needs",
      [](RunSettings& s, const std::string& name) -> std::optional<std::string> {
        const auto layout = layoutNamed(name);
        if (!layout) return takesNot(layoutNames(), name);
        s.layout = *layout;
        return std::nullopt;
      });
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  SamplerOptions options;
  const auto outcome = parseOptions(samplerOptions(), OptionRules{}, arguments, options);
  if (std::holds_alternative<ShowHelp>(outcome)) return ShowHelp{};
  if (std::holds_alternative<ShowVersion>(outcome)) return ShowVersion{};
  if (const auto* error = std::get_if<Problem>(&outcome)) return *error;
  const auto& parsed = std::get<ParsedOptions>(outcome);
  RunSettings& settings = options.settings;
  if (options.resumeRecord) {
    if (!onlyDisplayOptions(parsed.given) || !parsed.positional.empty())
      return Problem{ProblemKind::Argument, "", 0,
                     "--resume takes no other arguments than --progress, --no-progress or "
                     "--quiet: the run record holds them"};
    return ResumeRun{*options.resumeRecord, settings.progress, settings.quiet};
  }
  if (settings.chains - 1 > LARGEST_ID - settings.firstChainId)
    return Problem{ProblemKind::Argument, "", 0,
                   "--chain-id " + std::to_string(settings.firstChainId) + " with --chains " +
                       std::to_string(settings.chains) + " goes past the largest chain id " +
                       std::to_string(LARGEST_ID)};
  const std::vector<std::string>& positional = parsed.positional;
  if (const std::string* option = parsed.optionsEnded ? nullptr : misplacedOption(positional))
    return Problem{
        ProblemKind::Argument, "", 0,
        "option '" + *option + "' after the positional arguments: options come before n_vars"};
  if (settings.layout == SampleLayout::None && !settings.statistics)
    return Problem{ProblemKind::Argument, "", 0,
                   "--layout none keeps no graphs, so it needs --statistics to keep anything"};
  if (positional.size() != 4) return WrongArgumentCount{};
  const struct {
    const char* name;
    std::int32_t* value;
    const char* consequence;
  } numbers[] = {{"n_vars", &settings.nVars, nullptr},
                 {"n_itsBetweenSamples", &settings.nItsBetweenSamples, "no transitions are made"},
                 {"n_samples", &settings.nSamples, "no samples are taken"}};
  for (std::size_t k = 0; k < std::size(numbers); ++k) {
    auto number =
        readPositional(numbers[k].name, positional[k], settings.warnings, numbers[k].consequence);
    if (auto* error = std::get_if<Problem>(&number)) return std::move(*error);
    *numbers[k].value = std::get<std::int32_t>(number);
  }
  settings.savePath = positional[3];
  return settings;
}

std::string helpText() {
  return "Usage: mvrcg-sampler [--seed N] [--chains K] [--chain-id J] [--[no-]progress]\n"
         "                     [--quiet] [--layout files|stream|stream.gz|none] [--statistics]\n"
         "                     [--generator philox|rand] [--target-ess N] [--start RECORD]\n"
         "                     [--kernel local|mixed]\n"
         "                     [--max-edges M] [--max-degree D] [--max-directed K]\n"
         "                     [--max-undirected K] [--max-bidirected K]\n"
         "                     n_vars n_itsBetweenSamples n_samples savePath\n"
         "       mvrcg-sampler [--[no-]progress] [--quiet] --resume RECORD\n"
         "\n"
         "Samples essential graphs of MVR chain graphs on n_vars nodes by a Markov chain that\n"
         "starts from the empty graph, and writes the current graph every n_itsBetweenSamples\n"
         "transitions, n_samples times, to files whose names start with savePath (a prefix:\n"
         "end it with '/' to name a folder, which must exist). Beside them go a summary per\n"
         "chain and a run record (.run.json) with the seeds and file names of the run.\n"
         "\n"
         "Options:\n" +
         optionsHelp(samplerOptions(), 16) +
         "\n"
         "SIGINT (Ctrl-C) or SIGTERM stops the run after the transition in progress; the run\n"
         "record then holds everything --resume needs.\n";
}

}  // namespace mvrcg

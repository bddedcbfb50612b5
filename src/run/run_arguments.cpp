#include "run/run_arguments.hpp"

#include <charconv>
#include <limits>
#include <string_view>

namespace mvrcg {

namespace {

constexpr std::uint32_t LARGEST_ID = std::numeric_limits<std::uint32_t>::max();

// Every option takes one whole number within its bounds.
struct NumericOption {
  std::string_view name;
  std::uint32_t min;
  std::uint32_t max;
  void (*store)(RunSettings&, std::uint32_t);
};

constexpr std::uint32_t LARGEST_BOUND = std::numeric_limits<std::int32_t>::max();

template <std::optional<std::int32_t> EdgeBounds::*Member>
void storeBound(RunSettings& s, std::uint32_t v) {
  s.bounds.*Member = static_cast<std::int32_t>(v);
}

constexpr NumericOption OPTIONS[] = {
    {"--seed", 0, LARGEST_ID, [](RunSettings& s, std::uint32_t v) { s.seed = v; }},
    {"--chains", 1, MAX_CHAINS, [](RunSettings& s, std::uint32_t v) { s.chains = v; }},
    {"--chain-id", 0, LARGEST_ID, [](RunSettings& s, std::uint32_t v) { s.firstChainId = v; }},
    {"--target-ess", 1, 100000000, [](RunSettings& s, std::uint32_t v) { s.targetEss = v; }},
    {"--max-edges", 0, LARGEST_BOUND, storeBound<&EdgeBounds::maxEdges>},
    {"--max-degree", 0, LARGEST_BOUND, storeBound<&EdgeBounds::maxDegree>},
    {"--max-directed", 0, LARGEST_BOUND, storeBound<&EdgeBounds::maxDirected>},
    {"--max-undirected", 0, LARGEST_BOUND, storeBound<&EdgeBounds::maxUndirected>},
    {"--max-bidirected", 0, LARGEST_BOUND, storeBound<&EdgeBounds::maxBidirected>},
};

std::optional<std::uint32_t> parseNumber(std::string_view text, const NumericOption& option) {
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  if (value < option.min || value > option.max) return std::nullopt;
  return value;
}

const NumericOption* findOption(std::string_view name) {
  for (const auto& option : OPTIONS)
    if (option.name == name) return &option;
  return nullptr;
}

// A positional number: a whole decimal number (digits, with a sign if you like, after blanks as
// a shell may leave them) from
// INT32_MIN to INT32_MAX, so that "1e6", "10k", "five" or a path in the wrong place is refused
// instead of being read as atoi would read it. A count below zero runs as zero (no transitions,
// no samples), as it always has, but is told of: `consequence` says what it does; n_vars below
// zero is refused later, with the memory check. Otherwise why not, for the usage error.
std::variant<std::int32_t, OptionError> readPositional(const char* name, const std::string& text,
                                                       std::vector<std::string>& warnings,
                                                       const char* consequence = nullptr) {
  std::int32_t value = 0;
  std::string_view number = text;
  while (!number.empty() && (number.front() == ' ' || number.front() == '\t')) number.remove_prefix(1);
  const bool plus = number.starts_with('+');
  const std::string_view digits = number.substr(plus ? 1 : 0);
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || (plus && digits.starts_with('-')) || ec != std::errc() ||
      end != digits.data() + digits.size())
    return OptionError{std::string(name) + " must be a whole number from 0 to " +
                       std::to_string(std::numeric_limits<std::int32_t>::max()) + ", not \"" +
                       text + "\""};
  if (consequence != nullptr && value < 0)
    warnings.push_back(std::string(name) + " " + std::to_string(value) + " is negative: " + consequence);
  return value;
}

// An option written among or after the positional arguments, which the user meant as an option
// but which would be read as a number or counted as an extra argument; a savePath that starts
// with "--" stays what it is.
const std::string* misplacedOption(const std::vector<std::string>& positional) {
  for (std::size_t k = 0; k < positional.size(); ++k)
    if (k != 3 && positional[k].size() > 2 && positional[k].rfind("--", 0) == 0) return &positional[k];
  return nullptr;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  RunSettings settings;
  std::optional<std::string> resumeRecord;
  bool numericOptions = false;
  bool optionsEnded = false;
  std::size_t next = 0;
  while (next < arguments.size()) {
    const std::string& argument = arguments[next];
    if (argument == "--") {
      ++next;
      optionsEnded = true;
      break;
    }
    if (argument.rfind("--", 0) != 0) break;
    if (argument == "--help") return ShowHelp{};
    if (argument == "--version") return ShowVersion{};
    if (argument == "--quiet") {
      settings.quiet = true;
      ++next;
      continue;
    }
    if (argument == "--progress" || argument == "--no-progress") {
      settings.progress =
          argument == "--progress" ? ProgressDisplay::Shown : ProgressDisplay::Hidden;
      ++next;
      continue;
    }
    if (argument == "--statistics") {
      settings.statistics = true;
      numericOptions = true;
      ++next;
      continue;
    }
    if (argument == "--layout" || argument.rfind("--layout=", 0) == 0) {
      if (argument == "--layout" && next + 1 >= arguments.size())
        return OptionError{"--layout needs a value"};
      const std::string name = argument == "--layout" ? arguments[++next] : argument.substr(9);
      const auto layout = layoutNamed(name);
      if (!layout)
        return OptionError{"--layout takes files, stream, stream.gz or none, not '" + name + "'"};
      settings.layout = *layout;
      numericOptions = true;
      ++next;
      continue;
    }
    if (argument == "--kernel" || argument.rfind("--kernel=", 0) == 0) {
      if (argument == "--kernel" && next + 1 >= arguments.size())
        return OptionError{"--kernel needs a value"};
      const std::string name = argument == "--kernel" ? arguments[++next] : argument.substr(9);
      if (name == "local") {
        settings.kernel = Kernel::Local;
      } else if (name == "mixed") {
        settings.kernel = Kernel::Mixed;
      } else {
        return OptionError{"--kernel takes local or mixed, not '" + name + "'"};
      }
      numericOptions = true;
      ++next;
      continue;
    }
    if (argument == "--start" || argument.rfind("--start=", 0) == 0) {
      if (argument == "--start" && next + 1 >= arguments.size())
        return OptionError{"--start needs a value"};
      settings.startRecord = argument == "--start" ? arguments[++next] : argument.substr(8);
      if (settings.startRecord->empty())
        return OptionError{"--start needs a run record, not an empty name"};
      numericOptions = true;
      ++next;
      continue;
    }
    if (argument == "--generator" || argument.rfind("--generator=", 0) == 0) {
      if (argument == "--generator" && next + 1 >= arguments.size())
        return OptionError{"--generator needs a value"};
      const std::string name = argument == "--generator" ? arguments[++next] : argument.substr(12);
      const auto generator = generatorNamed(name);
      if (!generator)
        return OptionError{"--generator takes " + generatorNames() + ", not '" + name + "'"};
      settings.generator = *generator;
      numericOptions = true;
      ++next;
      continue;
    }
    if (argument == "--resume" || argument.rfind("--resume=", 0) == 0) {
      if (argument == "--resume" && next + 1 >= arguments.size())
        return OptionError{"--resume needs a value"};
      resumeRecord = argument == "--resume" ? arguments[++next] : argument.substr(9);
      if (resumeRecord->empty()) return OptionError{"--resume needs a run record, not an empty name"};
      ++next;
      continue;
    }
    std::string_view name = argument;
    std::optional<std::string> value;
    if (const auto equals = name.find('='); equals != std::string_view::npos) {
      value = std::string(name.substr(equals + 1));
      name = name.substr(0, equals);
    }
    if (findOption(name) == nullptr) return OptionError{"unknown option '" + argument + "'"};
    if (!value) {
      if (next + 1 >= arguments.size()) return OptionError{std::string(name) + " needs a value"};
      value = arguments[++next];
    }
    if (auto error = readNumericOption(name, *value, settings)) return *error;
    numericOptions = true;
    ++next;
  }
  if (resumeRecord) {
    if (numericOptions || next < arguments.size())
      return OptionError{"--resume takes no other arguments than --progress, --no-progress or "
                         "--quiet: the run record holds them"};
    return ResumeRun{*resumeRecord, settings.progress, settings.quiet};
  }
  if (settings.chains - 1 > LARGEST_ID - settings.firstChainId)
    return OptionError{"--chain-id " + std::to_string(settings.firstChainId) + " with --chains " +
                       std::to_string(settings.chains) + " goes past the largest chain id " +
                       std::to_string(LARGEST_ID)};
  const std::vector<std::string> positional(arguments.begin() + static_cast<std::ptrdiff_t>(next),
                                            arguments.end());
  if (const std::string* option = optionsEnded ? nullptr : misplacedOption(positional))
    return OptionError{"option '" + *option +
                       "' after the positional arguments: options come before n_vars"};
  if (settings.layout == SampleLayout::None && !settings.statistics)
    return OptionError{"--layout none keeps no graphs, so it needs --statistics to keep anything"};
  if (positional.size() != 4) return WrongArgumentCount{};
  const struct {
    const char* name;
    std::int32_t* value;
    const char* consequence;
  } numbers[] = {{"n_vars", &settings.nVars, nullptr},
                 {"n_itsBetweenSamples", &settings.nItsBetweenSamples, "no transitions are made"},
                 {"n_samples", &settings.nSamples, "no samples are taken"}};
  for (std::size_t k = 0; k < std::size(numbers); ++k) {
    auto number = readPositional(numbers[k].name, arguments[next + k], settings.warnings,
                                 numbers[k].consequence);
    if (auto* error = std::get_if<OptionError>(&number)) return std::move(*error);
    *numbers[k].value = std::get<std::int32_t>(number);
  }
  settings.savePath = arguments[next + 3];
  return settings;
}

std::optional<OptionError> readNumericOption(std::string_view name, std::string_view value,
                                             RunSettings& settings) {
  const NumericOption* option = findOption(name);
  if (option == nullptr) return OptionError{"unknown option '" + std::string(name) + "'"};
  const auto number = parseNumber(value, *option);
  if (!number)
    return OptionError{std::string(name) + " takes an integer from " +
                       std::to_string(option->min) + " to " + std::to_string(option->max) +
                       ", not '" + std::string(value) + "'"};
  option->store(settings, *number);
  return std::nullopt;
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
         "Options:\n"
         "  --seed N      seed the run with N (0 to 4294967295) instead of the clock, so that\n"
         "                the run can be repeated exactly\n"
         "  --chains K    run K independent chains (1 to 4096) at once, one thread each;\n"
         "                each draws from its own stream of N and its chain id, and every\n"
         "                chain but 0 puts \".chain<id>\" in its file names\n"
         "  --chain-id J  number this run's chains from J (default 0), so that K processes\n"
         "                started with ids 0 to K-1 write what one --chains K run writes\n"
         "  --target-ess N  stop once every statistic's samples are worth N independent\n"
         "                ones over all chains (bulk ESS >= N, R-hat <= 1.01) after the\n"
         "                warm-up the run finds (MSER-5) at the spacing it finds (2 x iat),\n"
         "                or at n_samples; the record keeps the decisions\n"
         "  --kernel K    the proposals of a transition: \"local\" (the default) one of eight\n"
         "                local changes at a drawn pair; \"mixed\" also reversing a directed\n"
         "                edge or switching directed <-> bidirected; both keep the uniform law\n"
         "  --start RECORD  start each chain from the last sample of the chain of the same\n"
         "                id of the earlier run of RECORD (any layout), an essential graph\n"
         "                on the same nodes, instead of the empty graph\n"
         "  --layout L    keep the samples as L: \"files\" (the default) one matrix file per\n"
         "                sample; \"stream\" per chain one file of one line per sample\n"
         "                (.samples.txt); \"stream.gz\" the same gzip-compressed; \"none\"\n"
         "                no graphs at all, only the table of --statistics, which it needs\n"
         "  --statistics  write per chain a table of each sample's edge counts and\n"
         "                indicators as the run goes (.statistics.csv)\n"
         "  --generator G draw from G: \"philox\" (the default) Philox4x64-10, each chain\n"
         "                its own stream keyed by N and its chain id, every choice unbiased;\n"
         "                \"rand\" the C library's rand() taken modulo each count, which\n"
         "                repeats the draws of earlier versions but is slightly biased\n"
         "  --max-edges M, --max-degree D, --max-directed K, --max-undirected K,\n"
         "  --max-bidirected K  sample uniformly only the essential graphs with at most M\n"
         "                edges, D neighbours per node, K edges of that kind: the same chain,\n"
         "                with every proposal outside these bounds rejected (bounds whose set\n"
         "                the chain's moves are not known to connect are refused)\n"
         "  --progress    draw the live progress on standard error even when it is not a\n"
         "                terminal (--no-progress: never; by default: on a terminal only)\n"
         "  --quiet       print only the ratio and time lines on standard output (no banner,\n"
         "                announcement or line per 100 samples); warnings and errors stay\n"
         "  --resume RECORD  continue the stopped or killed run of the run record RECORD\n"
         "                from its last sample on disk, to the files an uninterrupted run\n"
         "                would have written (run it from the same working folder)\n"
         "  --version     show the version\n"
         "  --help        show this text\n"
         "\n"
         "SIGINT (Ctrl-C) or SIGTERM stops the run after the transition in progress; the run\n"
         "record then holds everything --resume needs.\n";
}

}  // namespace mvrcg

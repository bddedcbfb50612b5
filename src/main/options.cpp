/*
 * Turns the argument list into a single result: the run's settings, a request for help, or the
 * first problem met. parseCommandLine walks the leading options from left to right and splits each
 * into name and value; readNumericOption then finds the option's row in the table, checks the
 * value against the row's bounds and stores it. The four positional arguments are read last, once
 * the options are known to agree with each other. Nothing is printed here, so the caller decides
 * on messages and exit status.
 */
#include "main/options.hpp"

#include <charconv>
#include <cstdlib>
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
  // A plain function pointer, which a lambda without captures converts to, so the table can be
  // constexpr.
  void (*store)(RunSettings&, std::uint32_t);
};

constexpr NumericOption OPTIONS[] = {
    {"--seed", 0, LARGEST_ID, [](RunSettings& s, std::uint32_t v) { s.seed = v; }},
    {"--chains", 1, MAX_CHAINS, [](RunSettings& s, std::uint32_t v) { s.chains = v; }},
    {"--chain-id", 0, LARGEST_ID, [](RunSettings& s, std::uint32_t v) { s.firstChainId = v; }},
};

std::optional<std::uint32_t> parseNumber(std::string_view text, const NumericOption& option) {
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  // For an unsigned type from_chars takes no sign and no leading space, so "-1", "+1" and " 1" all
  // fail. "4294967296" fails through ec as out of range, and "12x" parses as 12 but leaves ptr
  // short of the end.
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

}  // namespace

// Options count only before the first positional argument. An option given twice keeps its last
// value, as each one overwrites the setting.
CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  RunSettings settings;
  std::size_t next = 0;
  while (next < arguments.size()) {
    const std::string& argument = arguments[next];
    // Ends the options explicitly, so that a positional argument may itself start with "--".
    if (argument == "--") {
      ++next;
      break;
    }
    // A single dash does not make an option: "-5" ends the loop and counts as the first positional
    // argument.
    if (argument.rfind("--", 0) != 0) break;
    if (argument == "--help") return ShowHelp{};
    std::string_view name = argument;
    std::optional<std::string> value;
    // Splits at the first '=', so "--seed=7" gives "--seed" and "7". "--seed=" gives an empty
    // value, which parseNumber refuses, rather than taking the next argument.
    if (const auto equals = name.find('='); equals != std::string_view::npos) {
      value = std::string(name.substr(equals + 1));
      name = name.substr(0, equals);
    }
    // Checked before a value is looked for, so that an unknown option at the very end is reported
    // as unknown and not as lacking a value.
    if (findOption(name) == nullptr) return OptionError{"unknown option '" + argument + "'"};
    if (!value) {
      if (next + 1 >= arguments.size()) return OptionError{std::string(name) + " needs a value"};
      // The next argument is taken whatever it looks like: in "--seed --chains 2" the value is
      // "--chains", which is then refused as no integer.
      value = arguments[++next];
    }
    bool known = false;
    if (auto error = readNumericOption(name, *value, settings, known)) return *error;
    ++next;
  }
  // The last chain id is firstChainId + chains - 1, compared by subtraction because the sum could
  // wrap around in 32 bits. With 4 chains, a first id of 4294967292 passes (3 > 3 is false), while
  // 4294967293 is refused (3 > 2).
  if (settings.chains - 1 > LARGEST_ID - settings.firstChainId)
    return OptionError{"--chain-id " + std::to_string(settings.firstChainId) + " with --chains " +
                       std::to_string(settings.chains) + " goes past the largest chain id " +
                       std::to_string(LARGEST_ID)};
  // An option placed after the positional arguments is counted here too: "5 10 100 out --seed 3"
  // leaves six arguments and is refused.
  if (arguments.size() - next != 4) return WrongArgumentCount{};
  settings.nVars = std::atoi(arguments[next].c_str());
  settings.nItsBetweenSamples = std::atoi(arguments[next + 1].c_str());
  settings.nSamples = std::atoi(arguments[next + 2].c_str());
  settings.savePath = arguments[next + 3];
  return settings;
}

std::optional<OptionError> readNumericOption(std::string_view name, std::string_view value,
                                             RunSettings& settings, bool& known) {
  const NumericOption* option = findOption(name);
  known = option != nullptr;
  if (!known) return OptionError{"unknown option '" + std::string(name) + "'"};
  const auto number = parseNumber(value, *option);
  if (!number)
    return OptionError{std::string(name) + " takes an integer from " +
                       std::to_string(option->min) + " to " + std::to_string(option->max) +
                       ", not '" + std::string(value) + "'"};
  option->store(settings, *number);
  return std::nullopt;
}

// The bounds are written out as text, so a change to the option table has to be repeated here.
std::string helpText() {
  return "Usage: mvrcg-sampler [--seed N] [--chains K] [--chain-id J]\n"
         "                     n_vars n_itsBetweenSamples n_samples savePath\n"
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
         "                chain 0 is seeded with N itself, every other chain with a mix of\n"
         "                N and its chain id, and puts \".chain<id>\" in its file names\n"
         "  --chain-id J  number this run's chains from J (default 0), so that K processes\n"
         "                started with ids 0 to K-1 write what one --chains K run writes\n"
         "  --help        show this text\n";
}

}  // namespace mvrcg

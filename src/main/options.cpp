#include "main/options.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace mvrcg {

namespace {

std::optional<std::uint32_t> parseSeed(std::string_view text) {
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  RunSettings settings;
  std::size_t next = 0;
  while (next < arguments.size()) {
    const std::string& argument = arguments[next];
    if (argument == "--") {
      ++next;
      break;
    }
    if (argument.rfind("--", 0) != 0) break;
    if (argument == "--help") return ShowHelp{};
    std::string_view name = argument;
    std::optional<std::string> value;
    if (const auto equals = name.find('='); equals != std::string_view::npos) {
      value = std::string(name.substr(equals + 1));
      name = name.substr(0, equals);
    }
    if (name != "--seed") return OptionError{"unknown option '" + argument + "'"};
    if (!value) {
      if (next + 1 >= arguments.size()) return OptionError{"--seed needs a value"};
      value = arguments[++next];
    }
    settings.seed = parseSeed(*value);
    if (!settings.seed)
      return OptionError{"--seed takes an integer from 0 to 4294967295, not '" + *value + "'"};
    ++next;
  }
  if (arguments.size() - next != 4) return WrongArgumentCount{};
  settings.nVars = std::atoi(arguments[next].c_str());
  settings.nItsBetweenSamples = std::atoi(arguments[next + 1].c_str());
  settings.nSamples = std::atoi(arguments[next + 2].c_str());
  settings.savePath = arguments[next + 3];
  return settings;
}

std::string helpText() {
  return "Usage: mvrcg-sampler [--seed N] n_vars n_itsBetweenSamples n_samples savePath\n"
         "\n"
         "Samples essential graphs of MVR chain graphs on n_vars nodes by a Markov chain that\n"
         "starts from the empty graph, and writes the current graph every n_itsBetweenSamples\n"
         "transitions, n_samples times, to files whose names start with savePath (a prefix:\n"
         "end it with '/' to name a folder, which must exist).\n"
         "\n"
         "Options:\n"
         "  --seed N   seed the chain with N (0 to 4294967295) instead of the clock, so that\n"
         "             the run can be repeated exactly\n"
         "  --help     show this text\n";
}

}  // namespace mvrcg

#include "tools/tool_arguments.hpp"

#include <algorithm>
#include <charconv>
#include <thread>

namespace mvrcg::tools {

namespace {

// A whole decimal number from `low` to `high`, or nothing.
bool parseNumber(const std::string& text, long low, long high, long& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && ptr == end && value >= low && value <= high;
}

}  // namespace

std::variant<ToolArguments, ArgumentError> parseToolArguments(
    const ToolCommand& command, const std::vector<std::string>& arguments) {
  ToolArguments parsed;
  parsed.threads = std::max(1u, std::thread::hardware_concurrency());
  bool haveNodes = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    long value = 0;
    if (argument == "--threads") {
      if (i + 1 == arguments.size() || !parseNumber(arguments[i + 1], 1, 1024, value))
        return ArgumentError{"--threads needs a count from 1 to 1024"};
      parsed.threads = static_cast<unsigned>(value);
      ++i;
    } else if (command.flags.contains(argument)) {
      parsed.flags.insert(argument);
    } else if (argument.rfind("--", 0) == 0) {
      return ArgumentError{"unknown option '" + argument + "'"};
    } else if (haveNodes) {
      return ArgumentError{"unexpected argument '" + argument + "'"};
    } else if (!parseNumber(argument, 0, command.maxNodes, value)) {
      return ArgumentError{"n must be a whole number from 0 to " +
                           std::to_string(command.maxNodes) + ", got '" + argument + "'"};
    } else {
      parsed.nodes = static_cast<std::int32_t>(value);
      haveNodes = true;
    }
  }
  if (!haveNodes) return ArgumentError{"missing n"};
  return parsed;
}

int usageError(const ToolCommand& command, const ArgumentError& error, std::ostream& err) {
  err << command.program << ": " << error.problem << "\nusage: " << command.program
      << " [--threads T]";
  for (const std::string& flag : command.flags) err << " [" << flag << "]";
  err << " n   (n from 0 to " << command.maxNodes << ")\n";
  return 2;
}

}  // namespace mvrcg::tools

#include "tools/tool_arguments.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <thread>

#include "common/program_messages.hpp"

namespace mvrcg::tools {

namespace {

// A whole decimal number from `low` to `high`, or nothing.
bool parseNumber(const std::string& text, long low, long high, long& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && ptr == end && value >= low && value <= high;
}

std::string usageLine(const ToolCommand& command) {
  std::string line = "Usage: " + command.program + " [--threads T]";
  for (const auto& [flag, meaning] : command.flags) line += " [" + flag + "]";
  if (command.takesBounds) line += " [--max-X K ...]";
  return line + " n   (n from 0 to " + std::to_string(command.maxNodes) + ")\n";
}

// One option of --help, its meaning in a column of its own.
std::string optionLine(const std::string& option, const std::string& meaning) {
  constexpr std::size_t WIDTH = 13;
  return "  " + option + std::string(WIDTH - std::min(WIDTH - 1, option.size()), ' ') + meaning +
         "\n";
}

const EdgeBoundName* boundNamed(const std::string& option) {
  for (const EdgeBoundName& name : EDGE_BOUND_NAMES)
    if (option == name.option) return &name;
  return nullptr;
}

}  // namespace

std::variant<ToolArguments, ToolHelp, ToolVersion, ArgumentError> parseToolArguments(
    const ToolCommand& command, const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--help") return ToolHelp{};
    if (argument == "--version") return ToolVersion{};
  }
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
    } else if (const EdgeBoundName* bound = command.takesBounds ? boundNamed(argument) : nullptr) {
      if (i + 1 == arguments.size() || !parseNumber(arguments[i + 1], 0, INT32_MAX, value))
        return ArgumentError{argument + " needs a bound from 0 to " + std::to_string(INT32_MAX)};
      parsed.bounds.*bound->member = static_cast<std::int32_t>(value);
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

std::string helpText(const ToolCommand& command) {
  std::string text = usageLine(command) + "\n" + command.purpose + "\n\noptions:\n" +
                     optionLine("--threads T", "work on T threads (1 to 1024; default: every core)");
  for (const auto& [flag, meaning] : command.flags) text += optionLine(flag, meaning);
  if (command.takesBounds)
    text += optionLine("--max-X K", "only the essential graphs with at most K of X, which is edges,") +
            optionLine("", "degree (neighbours of any node), directed, undirected or bidirected");
  return text + optionLine("--help", "show this help and exit") +
         optionLine("--version", "print the program's name and version and exit");
}

int usageError(const ToolCommand& command, const ArgumentError& error, std::ostream& err) {
  err << command.program << ": " << error.problem << "\n" << usageLine(command);
  return USAGE_ERROR_STATUS;
}

std::variant<ToolArguments, int> readCommandLine(const ToolCommand& command,
                                                 const std::vector<std::string>& arguments,
                                                 std::ostream& out, std::ostream& err) {
  const auto parsed = parseToolArguments(command, arguments);
  if (const auto* error = std::get_if<ArgumentError>(&parsed))
    return usageError(command, *error, err);
  if (std::holds_alternative<ToolHelp>(parsed)) {
    out << helpText(command) << std::flush;
    return 0;
  }
  if (std::holds_alternative<ToolVersion>(parsed)) {
    out << versionLine(command.program) << std::endl;
    return 0;
  }
  return std::get<ToolArguments>(parsed);
}

}  // namespace mvrcg::tools

#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "chain/target_set.hpp"

namespace mvrcg::tools {

// A tool over the enumeration, as its command line "[--threads T] [FLAG...] n" shows it.
struct ToolCommand {
  std::string program;
  std::string purpose;  // what the tool does, for --help: lines of at most 100 characters
  std::int32_t maxNodes = 0;
  std::map<std::string, std::string> flags;  // the flags it takes besides --threads, with meanings
  bool takesBounds = false;  // --max-edges M and the other bounds of a restricted set
  // An option with a value that the tool takes instead of n and the other options, where it
  // has one: its name, the value's name and its meaning.
  struct Instead {
    std::string option;
    std::string valueName;
    std::string meaning;
  };
  std::optional<Instead> insteadOfNodes = std::nullopt;
};

// The command line read, in any order of its arguments.
struct ToolArguments {
  std::int32_t nodes = 0;
  unsigned threads = 1;                // every core unless --threads says otherwise
  std::set<std::string> flags;         // the flags given
  EdgeBounds bounds;                   // the bounds given, where the tool takes them
  std::optional<std::string> instead;  // the value of the command's insteadOfNodes option
};

struct ToolHelp {};
struct ToolVersion {};

// n must be a whole number from 0 to maxNodes, T one from 1 to 1024, both read strictly; the
// command's insteadOfNodes option, where given, takes the place of n and allows no other.
// "--help" or "--version" anywhere asks for that answer instead, the first of them counting.
std::variant<ToolArguments, ToolHelp, ToolVersion, Problem> parseToolArguments(
    const ToolCommand& command, const std::vector<std::string>& arguments);

// The usage line, then the options with their meanings, for --help.
std::string helpText(const ToolCommand& command);

// Reports the problem and the usage line on `err`; returns the exit status of a wrong command
// line, 2.
int usageError(const ToolCommand& command, const Problem& error, std::ostream& err);

// The command line read; for --help (the help on `out`), --version (its line on `out`) or a
// wrong command line (the problem and the usage on `err`), the exit status after that answer.
std::variant<ToolArguments, int> readCommandLine(const ToolCommand& command,
                                                 const std::vector<std::string>& arguments,
                                                 std::ostream& out, std::ostream& err);

}  // namespace mvrcg::tools

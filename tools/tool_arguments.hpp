#pragma once

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace mvrcg::tools {

// A tool over the enumeration, as its command line "[--threads T] [FLAG...] n" shows it.
struct ToolCommand {
  std::string program;
  std::int32_t maxNodes = 0;
  std::set<std::string> flags;  // the flags it takes besides --threads
};

// The command line read, in any order of its arguments.
struct ToolArguments {
  std::int32_t nodes = 0;
  unsigned threads = 1;         // every core unless --threads says otherwise
  std::set<std::string> flags;  // the flags given
};

// Whatever is wrong with the command line, as one sentence.
struct ArgumentError {
  std::string problem;
};

// n must be a whole number from 0 to maxNodes, T one from 1 to 1024, both read strictly.
std::variant<ToolArguments, ArgumentError> parseToolArguments(
    const ToolCommand& command, const std::vector<std::string>& arguments);

// Reports the problem and the usage line on `err`; returns the exit status of a wrong command
// line, 2.
int usageError(const ToolCommand& command, const ArgumentError& error, std::ostream& err);

}  // namespace mvrcg::tools

/*
 * Builds one table of option rows from a tool's description and uses it both to read the command
 * line and to print the help, so a flag added to the description reaches both. Parsing fills a
 * ToolArguments through the rows and takes n through a separate reader; rules that span several
 * arguments are checked once all have been read. The last step turns help, version and errors into
 * printed answers with an exit status, so the caller gets arguments only when there is work to do.
 */
#include "tools/tool_arguments.hpp"

#include <algorithm>
#include <thread>

#include "common/option_table.hpp"
#include "common/program_messages.hpp"
#include "run/run_arguments.hpp"

namespace mvrcg::tools {

namespace {

// The range stands here, in the help text of --threads and in the check of its value; the three
// must change together.
constexpr const char* THREADS_REFUSAL = "needs a count from 1 to 1024";

std::string usageLine(const ToolCommand& command) {
  std::string line = "Usage: " + command.program + " [--threads T]";
  // The flags come from a map, so they appear sorted by name, whatever order the tool wrote them
  // in.
  for (const auto& [flag, meaning] : command.flags) line += " [" + flag + "]";
  if (command.takesBounds) line += " [--max-X K ...]";
  line += " n   (n from 0 to " + std::to_string(command.maxNodes) + ")\n";
  if (command.insteadOfNodes)
    line += "   or: " + command.program + " " + command.insteadOfNodes->option + " " +
            command.insteadOfNodes->valueName + "\n";
  return line;
}

// The tool's options in the order of --help: --threads, its flags, --help and --version.
std::vector<OptionRow<ToolArguments>> toolOptions(const ToolCommand& command) {
  // Each reader returns nothing when it has stored the value, or the text of the refusal.
  auto threads = textOption<ToolArguments>(
      "--threads", "T", "work on T threads (1 to 1024; default: every core)",
      [](ToolArguments& parsed, const std::string& value) -> std::optional<std::string> {
        const auto count = wholeNumberIn(value, NumberBounds::between(1, 1024));
        if (!count) return THREADS_REFUSAL;
        parsed.threads = static_cast<unsigned>(*count);
        return std::nullopt;
      });
  threads.missing = THREADS_REFUSAL;
  std::vector<OptionRow<ToolArguments>> rows = {threads};
  // The bound options write to an EdgeBounds; `within` redirects them to the one inside
  // ToolArguments.
  if (command.takesBounds)
    for (const auto& bound : boundOptions()) rows.push_back(within(bound, &ToolArguments::bounds));
  // The flag's name is copied into the reader, so the row keeps its own text after the loop moves
  // on. The names go into a set, where a repeated flag counts once.
  for (const auto& [flag, meaning] : command.flags)
    rows.push_back(flagOption<ToolArguments>(
        flag, meaning, [name = flag](ToolArguments& parsed) { parsed.flags.insert(name); }));
  if (const auto& instead = command.insteadOfNodes)
    rows.push_back(textOption<ToolArguments>(
        instead->option, instead->valueName, instead->meaning,
        [](ToolArguments& parsed, const std::string& value) -> std::optional<std::string> {
          parsed.instead = value;
          return std::nullopt;
        }));
  rows.push_back(helpOption<ToolArguments>("show this help and exit"));
  rows.push_back(versionOption<ToolArguments>("print the program's name and version and exit"));
  return rows;
}

}  // namespace

std::variant<ToolArguments, ToolHelp, ToolVersion, Problem> parseToolArguments(
    const ToolCommand& command, const std::vector<std::string>& arguments) {
  ToolArguments parsed;
  // hardware_concurrency may return 0 when the number of cores is unknown; the maximum keeps at
  // least one thread.
  parsed.threads = std::max(1u, std::thread::hardware_concurrency());
  // 0 is a valid n and also the default of `nodes`, so only this flag tells whether n was given.
  bool haveNodes = false;
  const auto readNodes = [&](ToolArguments& target,
                             const std::string& argument) -> std::optional<std::string> {
    // Only one n is taken: with "3 4", the 3 is stored and the 4 is refused as unexpected.
    if (haveNodes) return "unexpected argument '" + argument + "'";
    const auto nodes = wholeNumberIn(argument, NumberBounds::between(0, command.maxNodes));
    if (!nodes)
      return "n must be a whole number from 0 to " + std::to_string(command.maxNodes) + ", got '" +
             argument + "'";
    target.nodes = static_cast<std::int32_t>(*nodes);
    haveNodes = true;
    return std::nullopt;
  };
  OptionRules rules;
  rules.anywhere = true;
  rules.joinedValues = false;
  rules.answersFirst = true;
  const auto outcome = parseOptions(toolOptions(command), rules, arguments, parsed, readNodes);
  if (std::holds_alternative<ShowHelp>(outcome)) return ToolHelp{};
  if (std::holds_alternative<ShowVersion>(outcome)) return ToolVersion{};
  if (const auto* error = std::get_if<Problem>(&outcome))
    return Problem{ProblemKind::Argument, "", 0, error->what};
  // `instead` is set only by the row that exists when the command has insteadOfNodes, so reading
  // that option's name here is valid.
  if (parsed.instead) {
    const std::string& option = command.insteadOfNodes->option;
    // Threads always has a value, given or not, so the raw arguments are searched for --threads;
    // the other fields show by themselves whether they were set.
    const bool others =
        haveNodes || parsed.bounds.any() || !parsed.flags.empty() ||
        std::find(arguments.begin(), arguments.end(), "--threads") != arguments.end();
    if (others)
      return Problem{ProblemKind::Argument, "", 0, option + " takes no n and no other option"};
    return parsed;
  }
  // Checked after the `instead` branch, because that option stands in for n.
  if (!haveNodes) return Problem{ProblemKind::Argument, "", 0, "missing n"};
  return parsed;
}

std::string helpText(const ToolCommand& command) {
  return usageLine(command) + "\n" + command.purpose + "\n\noptions:\n" +
         optionsHelp(toolOptions(command), 15);
}

int usageError(const ToolCommand& command, const Problem& error, std::ostream& err) {
  reportProblem(err, command.program, error.what);
  err << usageLine(command);
  return USAGE_ERROR_STATUS;
}

std::variant<ToolArguments, int> readCommandLine(const ToolCommand& command,
                                                 const std::vector<std::string>& arguments,
                                                 std::ostream& out, std::ostream& err) {
  const auto parsed = parseToolArguments(command, arguments);
  if (const auto* error = std::get_if<Problem>(&parsed)) return usageError(command, *error, err);
  if (std::holds_alternative<ToolHelp>(parsed)) {
    out << helpText(command) << std::flush;
    return 0;
  }
  if (std::holds_alternative<ToolVersion>(parsed)) {
    out << versionLine(command.program) << std::endl;
    return 0;
  }
  // Problem, help and version have returned above, so the variant can only hold the arguments
  // here.
  return std::get<ToolArguments>(parsed);
}

}  // namespace mvrcg::tools

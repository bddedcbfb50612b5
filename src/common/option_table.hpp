#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "common/problem.hpp"

namespace mvrcg {

// The options of every program are rows of one table: the name, what it takes, its bounds, its
// lines in --help and what it sets. Parsing, the options part of --help and the messages about a
// wrong option all come from the rows, so that adding an option is adding a row (see
// docs/development.md).

struct ShowHelp {};
struct ShowVersion {};

// The values a whole-number option or argument takes, and how its messages name them.
struct NumberBounds {
  std::int64_t least;
  std::int64_t most;
  bool mostShown;  // "an integer from L to M", else "a whole number of at least L"

  // From `least` to `most`, both named in messages.
  static constexpr NumberBounds between(std::int64_t least, std::int64_t most) {
    return {least, most, true};
  }
  // A 32-bit count of at least `least`.
  static constexpr NumberBounds atLeast(std::int64_t least) {
    return {least, std::numeric_limits<std::int32_t>::max(), false};
  }
  // Any 32-bit number.
  static constexpr NumberBounds any() { return atLeast(std::numeric_limits<std::int32_t>::min()); }
};

// "an integer from 0 to 9", "a whole number of at least 1" or "a whole number".
std::string boundsWording(const NumberBounds& bounds);

// The whole decimal number `text` within `bounds` (no blanks, no sign but '-'), or nothing.
std::optional<std::int64_t> wholeNumberIn(const std::string& text, const NumberBounds& bounds);

// "takes WORDING, not 'VALUE'", the refusal of a value, after the option's or argument's name.
std::string takesNot(const std::string& wording, const std::string& value);

// One of the names that an option takes, as its help lists it.
struct NamedChoice {
  std::string_view name;
  bool isDefault = false;
  std::string_view description;  // what the name does, with '\n' where the help breaks a line
};

// The choices in an option's help, in the order given: each name in double quotes,
// " (the default)" after the default's and its description after a blank, where it has one;
// joined by `separator`.
std::string choicesHelp(const std::vector<NamedChoice>& choices, std::string_view separator);

enum class OptionKind { Flag, Value, Help, Version };

// One option. `set` reads the value (an empty one for a flag) into the program's settings and
// tells what is wrong with it, as the message's words after the name.
template <typename Target>
struct OptionRow {
  std::string name;       // "--seed"
  std::string valueName;  // after the name in --help, "N"; empty for a flag
  OptionKind kind = OptionKind::Flag;
  std::string help;  // its lines in --help, '\n' between them; empty: not listed
  std::function<std::optional<std::string>(Target&, const std::string&)> set;
  std::string missing = "needs a value";  // the message's words when the value is missing
};

// A flag that takes no value.
template <typename Target>
OptionRow<Target> flagOption(std::string name, std::string help, std::function<void(Target&)> set) {
  return {std::move(name), "", OptionKind::Flag, std::move(help),
          [set = std::move(set)](Target& target, const std::string&) -> std::optional<std::string> {
            set(target);
            return std::nullopt;
          }};
}

// An option that takes a whole number within `bounds`; `wording` names the values in its
// refusal when the bounds' own words would not do.
template <typename Target>
OptionRow<Target> numberOption(std::string name, std::string valueName, NumberBounds bounds,
                               std::string help, std::function<void(Target&, std::int64_t)> set,
                               std::string wording = {}) {
  if (wording.empty()) wording = boundsWording(bounds);
  return {std::move(name), std::move(valueName), OptionKind::Value, std::move(help),
          [bounds, wording, set = std::move(set)](
              Target& target, const std::string& value) -> std::optional<std::string> {
            const std::optional<std::int64_t> number = wholeNumberIn(value, bounds);
            if (!number) return takesNot(wording, value);
            set(target, *number);
            return std::nullopt;
          }};
}

// An option that takes a text, which `set` reads and may refuse.
template <typename Target>
OptionRow<Target> textOption(
    std::string name, std::string valueName, std::string help,
    std::function<std::optional<std::string>(Target&, const std::string&)> set) {
  return {std::move(name), std::move(valueName), OptionKind::Value, std::move(help),
          std::move(set)};
}

template <typename Target>
OptionRow<Target> helpOption(std::string help) {
  return {"--help", "", OptionKind::Help, std::move(help), {}};
}

template <typename Target>
OptionRow<Target> versionOption(std::string help) {
  return {"--version", "", OptionKind::Version, std::move(help), {}};
}

// The row of `row`'s option for settings that hold its target as `member`, as a program whose
// settings contain another program's reads that program's options.
template <typename Outer, typename Inner>
OptionRow<Outer> within(const OptionRow<Inner>& row, Inner Outer::*member) {
  OptionRow<Outer> outer{row.name, row.valueName, row.kind, row.help, {}, row.missing};
  if (row.set)
    outer.set = [set = row.set, member](Outer& target, const std::string& value) {
      return set(target.*member, value);
    };
  return outer;
}

// How a program's command line places its options.
struct OptionRules {
  // Options anywhere among the other arguments, each positional argument read as it comes;
  // otherwise options come first and end at the first argument that does not start with "--"
  // or at "--", which is dropped.
  bool anywhere = false;
  // "--name=value" as well as "--name value".
  bool joinedValues = true;
  // An empty value counts as none.
  bool emptyIsMissing = false;
  // "--help" or "--version" anywhere answers before anything else is looked at, the first of
  // them counting.
  bool answersFirst = false;
};

// What the options leave to the program.
struct ParsedOptions {
  std::vector<std::string> positional;  // the arguments after the options (options first)
  bool optionsEnded = false;            // "--" ended the options
  std::vector<std::string> given;       // the names of the options given, in order
};

using OptionsOutcome = std::variant<ParsedOptions, ShowHelp, ShowVersion, Problem>;

// Reads `arguments` by `rows` into `target`. With OptionRules::anywhere, `positional` reads each
// other argument as it comes and tells the whole message of what is wrong with it.
template <typename Target>
OptionsOutcome parseOptions(
    const std::vector<OptionRow<Target>>& rows, const OptionRules& rules,
    const std::vector<std::string>& arguments, Target& target,
    const std::type_identity_t<
        std::function<std::optional<std::string>(Target&, const std::string&)>>& positional = {}) {
  const auto rowNamed = [&](const std::string& name) -> const OptionRow<Target>* {
    for (const auto& row : rows)
      if (row.name == name) return &row;
    return nullptr;
  };
  if (rules.answersFirst)
    for (const std::string& argument : arguments)
      if (const auto* row = rowNamed(argument)) {
        if (row->kind == OptionKind::Help) return ShowHelp{};
        if (row->kind == OptionKind::Version) return ShowVersion{};
      }
  ParsedOptions parsed;
  std::size_t next = 0;
  for (; next < arguments.size(); ++next) {
    const std::string& argument = arguments[next];
    if (!rules.anywhere && argument == "--") {
      parsed.optionsEnded = true;
      ++next;
      break;
    }
    if (argument.rfind("--", 0) != 0) {
      if (!rules.anywhere) break;
      if (auto error = positional(target, argument))
        return Problem{ProblemKind::Argument, "", 0, std::move(*error)};
      continue;
    }
    const std::size_t equals = rules.joinedValues ? argument.find('=') : std::string::npos;
    const OptionRow<Target>* row = rowNamed(argument.substr(0, equals));
    const bool joined = equals != std::string::npos;
    if (row == nullptr || (joined && row->kind != OptionKind::Value))
      return Problem{ProblemKind::Argument, "", 0, "unknown option '" + argument + "'"};
    if (row->kind == OptionKind::Help) return ShowHelp{};
    if (row->kind == OptionKind::Version) return ShowVersion{};
    std::optional<std::string> value;
    if (joined) {
      value = argument.substr(equals + 1);
    } else if (row->kind == OptionKind::Value && next + 1 < arguments.size()) {
      value = arguments[++next];
    }
    if (row->kind == OptionKind::Value && (!value || (rules.emptyIsMissing && value->empty())))
      return Problem{ProblemKind::Argument, "", 0, row->name + " " + row->missing};
    if (auto error = row->set(target, value.value_or(std::string())))
      return Problem{ProblemKind::Argument, "", 0, row->name + " " + *error};
    parsed.given.push_back(row->name);
  }
  parsed.positional.assign(arguments.begin() + static_cast<std::ptrdiff_t>(next), arguments.end());
  return parsed;
}

// One option's lines of --help: "  NAME VALUE" and its first line from `column` on (after the
// label, or on a line of its own, when the label reaches that far), then its other lines
// indented to `column`.
std::string optionHelpLines(const std::string& label, const std::string& help, std::size_t column);

// The options part of --help: every row with help lines, in the order of the rows.
template <typename Target>
std::string optionsHelp(const std::vector<OptionRow<Target>>& rows, std::size_t column) {
  std::string text;
  for (const auto& row : rows)
    if (!row.help.empty())
      text += optionHelpLines(row.valueName.empty() ? row.name : row.name + " " + row.valueName,
                              row.help, column);
  return text;
}

}  // namespace mvrcg

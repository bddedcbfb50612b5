/*
 * Checks the option table from end to end: how rows parse a command line into a settings struct,
 * how number bounds are worded and enforced, and how help text is laid out. One small table serves
 * the parsing tests and the first help test. The parsing tests flatten each result into a line of
 * text, so that a case can state the settings, the leftover arguments and the options given in a
 * single string. The two parsing tests differ in their rules: options that stop at the first other
 * argument, or options mixed freely among the others.
 */
#include "common/option_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mvrcg {
namespace {

struct Settings {
  // The default lies outside the 2 to 9 that --count accepts, so "count -1" in an outcome shows
  // that no value was stored.
  std::int64_t count = -1;
  std::string name;
  bool flag = false;
  std::vector<std::string> read;  // positional arguments read as they came
};

// Holds Settings as a member, so that rows written for Settings can be tried on a larger struct.
struct Outer {
  int other = 0;
  Settings inner;
};

// The order of the rows matters to the help test, which expects its lines in this order.
std::vector<OptionRow<Settings>> rows() {
  auto name =
      textOption<Settings>("--name", "FILE", "a name\nof two lines",
                           [](Settings& s, const std::string& v) -> std::optional<std::string> {
                             // A refusal returns before the name is stored. The text covers only
                             // what follows the option's name, and the parser puts "--name" in
                             // front: "--name takes a good name, not 'bad'".
                             if (v == "bad") return takesNot("a good name", v);
                             s.name = v;
                             return std::nullopt;
                           });
  // Replaces the general "needs a value", which --count still gives when its value is missing.
  name.missing = "needs a file name";
  return {
      numberOption<Settings>("--count", "N", NumberBounds::between(2, 9), "how many",
                             [](Settings& s, std::int64_t v) { s.count = v; }),
      name,
      flagOption<Settings>("--flag", "", [](Settings& s) { s.flag = true; }),
      helpOption<Settings>("show this text"),
      versionOption<Settings>("show the version"),
  };
}

// What one parse gives, as text: the settings, or the answer.
std::string outcomeOf(const std::vector<std::string>& arguments, const OptionRules& rules) {
  Settings settings;
  const auto readPositional = [](Settings& s,
                                 const std::string& argument) -> std::optional<std::string> {
    // Lets a case provoke a refusal from the reader of positional arguments. Unlike a row's
    // refusal, this text reaches the error without an option's name before it.
    if (argument == "x") return "no x here";
    s.read.push_back(argument);
    return std::nullopt;
  };
  // Where options come first, the other arguments are returned in parsed.positional and show as
  // "rest"; where options may stand anywhere, they go through readPositional as they are met and
  // show as "read". The two words thus tell which way an argument took.
  const auto outcome = parseOptions(rows(), rules, arguments, settings, readPositional);
  if (std::holds_alternative<ShowHelp>(outcome)) return "help";
  if (std::holds_alternative<ShowVersion>(outcome)) return "version";
  // An error hides whatever was stored before it: "p", "x", "--bogus" gives only "error: no x
  // here", although p had already been read.
  if (const auto* error = std::get_if<Problem>(&outcome)) return "error: " + error->what;
  const auto& parsed = std::get<ParsedOptions>(outcome);
  std::string text = "count " + std::to_string(settings.count) + ", name '" + settings.name + "'" +
                     (settings.flag ? ", flag" : "") + (parsed.optionsEnded ? ", ended" : "");
  for (const auto& argument : settings.read) text += ", read " + argument;
  for (const auto& argument : parsed.positional) text += ", rest " + argument;
  // The names appear in the order given and without a joined value, so "--name=a" is listed as
  // "--name".
  for (const auto& given : parsed.given) text += ", given " + given;
  return text;
}

// A command line read under `rules`, and what it gives as outcomeOf writes it.
struct ParseCase {
  const char* label;
  // A reference, so the rules must outlive the case; each test declares them as locals ahead of
  // its array.
  const OptionRules& rules;
  std::vector<std::string> arguments;
  std::string outcome;
};

TEST(OptionTable, ReadsOptionsFirstAsTheSamplerAndTheSummaryDo) {
  // The default rules: joined values are accepted, and the first argument that is no option, or
  // "--", ends the options. After "p", even "--count 3" is left over as plain arguments.
  const OptionRules first;
  OptionRules emptyIsMissing;
  // Turns "--name=" from an empty value into a missing one, so the row's own words for a missing
  // value are used.
  emptyIsMissing.emptyIsMissing = true;
  const ParseCase cases[] = {
      {"both forms of a value",
       first,
       {"--count", "3", "--name=a", "p"},
       "count 3, name 'a', rest p, given --count, given --name"},
      {"a flag",
       first,
       {"--flag", "p", "q"},
       "count -1, name '', flag, rest p, rest q, given --flag"},
      {"the first argument that is no option ends them",
       first,
       {"p", "--count", "3"},
       "count -1, name '', rest p, rest --count, rest 3"},
      {"-- ends them and is dropped",
       first,
       {"--", "--count", "3"},
       "count -1, name '', ended, rest --count, rest 3"},
      {"a value that starts like an option",
       first,
       {"--name", "--flag"},
       "count -1, name '--flag', given --name"},
      {"the lowest bound", first, {"--count", "2"}, "count 2, name '', given --count"},
      {"the highest bound", first, {"--count=9"}, "count 9, name '', given --count"},
      {"below the bounds",
       first,
       {"--count", "1"},
       "error: --count takes an integer from 2 to 9, not '1'"},
      {"above the bounds",
       first,
       {"--count", "10"},
       "error: --count takes an integer from 2 to 9, not '10'"},
      {"not a whole number",
       first,
       {"--count", "3x"},
       "error: --count takes an integer from 2 to 9, not '3x'"},
      {"a blank before the number",
       first,
       {"--count", " 3"},
       "error: --count takes an integer from 2 to 9, not ' 3'"},
      {"an empty joined value is a value",
       first,
       {"--count="},
       "error: --count takes an integer from 2 to 9, not ''"},
      {"... or a missing one", emptyIsMissing, {"--name="}, "error: --name needs a file name"},
      {"no value at the end", first, {"--count"}, "error: --count needs a value"},
      {"the row's words for a missing value", first, {"--name"}, "error: --name needs a file name"},
      {"a refusal of the row's own",
       first,
       {"--name", "bad"},
       "error: --name takes a good name, not 'bad'"},
      {"an unknown option, named whole", first, {"--cont=3"}, "error: unknown option '--cont=3'"},
      {"a flag takes no joined value", first, {"--flag=1"}, "error: unknown option '--flag=1'"},
      {"help where it stands", first, {"--count", "3", "--help", "--bogus"}, "help"},
      {"an error before help comes first",
       first,
       {"--bogus", "--help"},
       "error: unknown option '--bogus'"},
      {"help takes no joined value", first, {"--help=1"}, "error: unknown option '--help=1'"},
      {"version", first, {"--version", "--help"}, "version"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcomeOf(c.arguments, c.rules), c.outcome) << c.label;
}

TEST(OptionTable, ReadsOptionsAnywhereAsTheToolsDo) {
  OptionRules anywhere;
  anywhere.anywhere = true;
  // With joined values off, "--count=4" is not split at the equals sign, and the whole argument is
  // reported as an unknown option.
  anywhere.joinedValues = false;
  // Copied only after both settings above are made, so these rules differ from "anywhere" in a
  // single point: a request for help or the version wins over errors that stand before it.
  OptionRules answersFirst = anywhere;
  answersFirst.answersFirst = true;
  const ParseCase cases[] = {
      {"options among the others, each other read in order",
       anywhere,
       {"p", "--count", "4", "q", "--flag"},
       "count 4, name '', flag, read p, read q, given --count, given --flag"},
      {"no joined values", anywhere, {"--count=4"}, "error: unknown option '--count=4'"},
      {"-- is no end of options", anywhere, {"--"}, "error: unknown option '--'"},
      {"a refused argument in its turn", anywhere, {"p", "x", "--bogus"}, "error: no x here"},
      {"an unknown option in its turn",
       anywhere,
       {"p", "--bogus", "x"},
       "error: unknown option '--bogus'"},
      {"help after an error", anywhere, {"--bogus", "--help"}, "error: unknown option '--bogus'"},
      {"help first when asked to", answersFirst, {"--bogus", "x", "--help"}, "help"},
      {"the first answer counts", answersFirst, {"--version", "--help"}, "version"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcomeOf(c.arguments, c.rules), c.outcome) << c.label;
}

TEST(OptionTable, NamesItsBoundsAsItsMessagesDo) {
  // The accepted and refused texts sit on either side of each limit. Where a bound is left open,
  // the 32-bit signed range still applies: atLeast(1) takes 2147483647 but not 2147483648, and
  // any() stops at -2147483648.
  const struct {
    NumberBounds bounds;
    const char* wording;
    std::vector<std::string> accepted, refused;
  } cases[] = {
      {NumberBounds::between(0, 4294967295),
       "an integer from 0 to 4294967295",
       {"0", "4294967295"},
       {"-1", "4294967296", "+1", "1e3", ""}},
      {NumberBounds::atLeast(1),
       "a whole number of at least 1",
       {"1", "2147483647"},
       {"0", "2147483648", "1.0"}},
      {NumberBounds::any(), "a whole number", {"-2147483648", "-0", "7"}, {"-2147483649", "x"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(boundsWording(c.bounds), c.wording);
    // The whole text must be a number in plain digits with at most a minus sign, so "+1", "1e3",
    // "1.0" and the empty text are refused, while "-0" passes.
    for (const auto& text : c.accepted) EXPECT_TRUE(wholeNumberIn(text, c.bounds)) << text;
    for (const auto& text : c.refused) EXPECT_FALSE(wholeNumberIn(text, c.bounds)) << text;
  }
}

TEST(OptionTable, ReadsAnotherProgramsRowsIntoItsPartOfTheSettings) {
  std::vector<OptionRow<Outer>> outer;
  // The member pointer redirects each row's store from a Settings to the inner part of an Outer,
  // so the rows need not be written twice.
  for (const auto& row : rows()) outer.push_back(within(row, &Outer::inner));
  Outer settings;
  const auto outcome =
      parseOptions(outer, OptionRules{}, {"--count", "5", "--flag", "--name", "n"}, settings);
  // Stops the test here if the parse failed, as the settings would then say nothing about the
  // redirection.
  ASSERT_TRUE(std::holds_alternative<ParsedOptions>(outcome));
  EXPECT_EQ(settings.inner.count, 5);
  EXPECT_TRUE(settings.inner.flag);
  EXPECT_EQ(settings.inner.name, "n");
  Outer refused;
  // The row's own words for a missing value must survive the redirection. If the outcome were no
  // Problem, std::get would throw and the test would fail.
  EXPECT_EQ(std::get<Problem>(parseOptions(outer, OptionRules{}, {"--name"}, refused)).what,
            "--name needs a file name");
  EXPECT_TRUE(
      std::holds_alternative<ShowHelp>(parseOptions(outer, OptionRules{}, {"--help"}, refused)));
}

TEST(OptionTable, LaysOutTheHelpOfEveryListedRow) {
  // --flag has no help lines and is not listed.
  EXPECT_EQ(optionsHelp(rows(), 14),
            "  --count N   how many\n"
            "  --name FILE a name\n"
            "              of two lines\n"
            "  --help      show this text\n"
            "  --version   show the version\n");
  // With the help at column 8, the 15 characters of "  --a-long-name" already run past it. A short
  // text follows on the same line after two blanks, while 70 characters no longer fit there and
  // move to a line of their own. Further lines start at column 8 in either case.
  const struct {
    const char* label;
    std::string name, help;
    std::string lines;
  } cases[] = {
      {"a label that reaches the column, with room on the line", "--a-long-name", "short\nnext",
       "  --a-long-name  short\n        next\n"},
      {"a label that reaches the column, without room", "--a-long-name", std::string(70, 'w'),
       "  --a-long-name\n        " + std::string(70, 'w') + "\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(optionHelpLines(c.name, c.help, 8), c.lines) << c.label;
}

TEST(OptionTable, ListsTheChoicesOfAnOptionByName) {
  // The separator stands only between choices, so one choice has none and an empty list gives an
  // empty text. The default's mark comes before the description, and a line break inside a
  // description is kept as it is.
  const struct {
    const char* label;
    std::vector<NamedChoice> choices;
    const char* separator;
    std::string help;
  } cases[] = {
      {"names alone, the default marked",
       {{"a", true, ""}, {"b", false, ""}},
       " or ",
       "\"a\" (the default) or \"b\""},
      {"each with its description",
       {{"a", false, "does one\nthing"}, {"b", true, "does two"}},
       "; ",
       "\"a\" does one\nthing; \"b\" (the default) does two"},
      {"one choice", {{"only", false, ""}}, ", ", "\"only\""},
      {"none", {}, ", ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(choicesHelp(c.choices, c.separator), c.help) << c.label;
}

}  // namespace
}  // namespace mvrcg

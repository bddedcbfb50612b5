/*
 * Checks how parseCommandLine sorts a list of argument strings into one alternative of a variant:
 * RunSettings, ResumeRun, ShowVersion, ShowHelp, WrongArgumentCount or OptionError. Options come
 * first and their values are read strictly, with an error for a bad one; the positional arguments
 * after them are read by atoi, and a doubtful number leaves a warning in the settings instead of
 * an error. Several tests walk a table of cases and stream part of the case, so that a failure
 * names its row. Messages are compared word for word, so a reworded message in the parser has to
 * be changed here too.
 */
#include "run/run_arguments.hpp"

#include <gtest/gtest.h>

namespace mvrcg {
namespace {

// Numbers follow atoi: leading blanks and a plus sign are skipped and reading stops at the first
// other character, so "12abc" gives 12, "1e6" gives 1 and "abc" gives 0. In the last row "--" ends
// the options, so "--5" is taken as n_vars, where atoi finds no number and gives 0.
TEST(ParseCommandLine, ReadsPositionalArgumentsWithAtoi) {
  const struct {
    std::vector<std::string> arguments;
    std::int32_t nVars, nIts, nSamples;
    const char* savePath;
  } cases[] = {
      {{"5", "10", "250", "out/"}, 5, 10, 250, "out/"},
      {{" 7", "+3", "12abc", ""}, 7, 3, 12, ""},
      {{"-4", "1e6", "abc", "x"}, -4, 1, 0, "x"},
      {{"--", "--5", "2", "3", "p"}, 0, 2, 3, "p"},
  };
  for (const auto& c : cases) {
    const auto parsed = parseCommandLine(c.arguments);
    const auto* settings = std::get_if<RunSettings>(&parsed);
    // An ASSERT leaves the whole test at the first bad row, which keeps the lines below from
    // reading through a null pointer; the EXPECTs report and go on to the next row.
    ASSERT_NE(settings, nullptr) << c.arguments[0];
    EXPECT_EQ(settings->nVars, c.nVars);
    EXPECT_EQ(settings->nItsBetweenSamples, c.nIts);
    EXPECT_EQ(settings->nSamples, c.nSamples);
    EXPECT_EQ(settings->savePath, c.savePath);
    // Without options the seed stays unset, which differs from a seed of 0, and the run is one
    // chain with id 0.
    EXPECT_FALSE(settings->seed);
    EXPECT_EQ(settings->chains, 1u);
    EXPECT_EQ(settings->firstChainId, 0u);
  }
}

// A number passes silently when atoi reads it to its end. Leading blanks and a plus sign are
// accepted, but a trailing blank is not: "12 " gives 12 and still warns. "-3" is read in full and
// warns for its sign instead.
TEST(ParseCommandLine, WarnsOfNumbersThatAtoiReadsOnlyInPart) {
  const struct {
    const char* text;
    std::int32_t value;
    const char* warning;  // nullptr: none
  } cases[] = {
      {"250", 250, nullptr},
      {" +7", 7, nullptr},
      {"-3", -3, "n_samples -3 is negative: no samples are taken"},
      {"1e6", 1, "n_samples \"1e6\" read as 1"},
      {"10k", 10, "n_samples \"10k\" read as 10"},
      {"abc", 0, "n_samples \"abc\" read as 0"},
      {"", 0, "n_samples \"\" read as 0"},
      {"12 ", 12, "n_samples \"12 \" read as 12"},
      {"-", 0, "n_samples \"-\" read as 0"},
  };
  for (const auto& c : cases) {
    // The text under test stands in for n_samples while the other two numbers are plain, so the
    // list of warnings holds at most the one expected here.
    const auto parsed = parseCommandLine({"5", "10", c.text, "out/"});
    const auto& settings = std::get<RunSettings>(parsed);
    EXPECT_EQ(settings.nSamples, c.value) << c.text;
    if (c.warning == nullptr) {
      EXPECT_TRUE(settings.warnings.empty()) << c.text;
    } else {
      EXPECT_EQ(settings.warnings, std::vector<std::string>{c.warning}) << c.text;
    }
  }
  // Warnings come in the order of the positional arguments, one for each number read in part, and
  // all three are kept, not just the first.
  const auto all = std::get<RunSettings>(parseCommandLine({"5x", "", "2.5", "out/"}));
  EXPECT_EQ(all.warnings, (std::vector<std::string>{"n_vars \"5x\" read as 5",
                                                    "n_itsBetweenSamples \"\" read as 0",
                                                    "n_samples \"2.5\" read as 2"}));
  // Digits only, but more than an int holds: the warning names whatever atoi made of them.
  const auto huge = std::get<RunSettings>(parseCommandLine({"5", "1", "99999999999", "out/"}));
  // What atoi gives for a number beyond an int is not defined by the standard, so the expected
  // text is built from the value that was stored instead of a fixed number.
  EXPECT_EQ(huge.warnings, std::vector<std::string>{"n_samples \"99999999999\" read as " +
                                                    std::to_string(huge.nSamples)});
}

// The progress switches set one value and the later one wins: --progress followed by --no-progress
// gives Hidden. With neither, the choice is left to whether there is a terminal.
TEST(ParseCommandLine, ReadsTheProgressSwitchesVersionAndResume) {
  const struct {
    std::vector<std::string> arguments;
    ProgressDisplay progress;
  } switches[] = {
      {{"5", "1", "1", "o"}, ProgressDisplay::WhenTerminal},
      {{"--progress", "5", "1", "1", "o"}, ProgressDisplay::Shown},
      {{"--progress", "--no-progress", "5", "1", "1", "o"}, ProgressDisplay::Hidden},
  };
  for (const auto& c : switches)
    EXPECT_EQ(std::get<RunSettings>(parseCommandLine(c.arguments)).progress, c.progress);
  // --version is enough by itself: the missing positional arguments do not turn it into
  // WrongArgumentCount.
  EXPECT_TRUE(std::holds_alternative<ShowVersion>(parseCommandLine({"--version"})));

  // The record path may be a separate argument or follow an equals sign, and a progress switch is
  // accepted on either side of --resume.
  for (const auto& arguments : {std::vector<std::string>{"--no-progress", "--resume", "r.json"},
                                std::vector<std::string>{"--resume=r.json", "--no-progress"}}) {
    const auto parsed = parseCommandLine(arguments);
    const auto* resume = std::get_if<ResumeRun>(&parsed);
    ASSERT_NE(resume, nullptr) << arguments[0];
    EXPECT_EQ(resume->recordPath, "r.json");
    EXPECT_EQ(resume->progress, ProgressDisplay::Hidden);
  }
  // One refusal serves both orders: positional arguments after --resume r.json, and another option
  // in front of it. The parser therefore cannot decide as soon as it meets --resume.
  const std::string refusal =
      "--resume takes no other arguments than --progress or --no-progress: the run record holds "
      "them";
  for (const auto& arguments : {std::vector<std::string>{"--resume", "r.json", "5", "1", "1", "o"},
                                std::vector<std::string>{"--chains", "2", "--resume", "r.json"}})
    EXPECT_EQ(std::get<OptionError>(parseCommandLine(arguments)).message, refusal);
  // With nothing after it, --resume lacks a value; "--resume=" has one, but it is empty. The two
  // get different messages.
  EXPECT_EQ(std::get<OptionError>(parseCommandLine({"--resume"})).message,
            "--resume needs a value");
  EXPECT_EQ(std::get<OptionError>(parseCommandLine({"--resume="})).message,
            "--resume needs a run record, not an empty name");
}

TEST(ParseCommandLine, ReadsTheSeedInBothForms) {
  for (const auto& arguments : {std::vector<std::string>{"--seed", "42", "3", "1", "1", "o"},
                                std::vector<std::string>{"--seed=42", "3", "1", "1", "o"}}) {
    const auto parsed = parseCommandLine(arguments);
    ASSERT_TRUE(std::holds_alternative<RunSettings>(parsed));
    EXPECT_EQ(std::get<RunSettings>(parsed).seed, 42u);
  }
  // 4294967295 is the largest 32-bit unsigned number. Reading the seed through a signed int would
  // lose it.
  const auto largest = parseCommandLine({"--seed", "4294967295", "3", "1", "1", "o"});
  EXPECT_EQ(std::get<RunSettings>(largest).seed, 4294967295u);
}

// The options may come in any mix of both forms. The last row sits on the edge of the id range:
// two chains from 4294967294 take the ids 4294967294 and 4294967295, and the second is the largest
// there is.
TEST(ParseCommandLine, ReadsTheChainOptions) {
  const struct {
    std::vector<std::string> arguments;
    std::uint32_t chains, firstChainId;
  } cases[] = {
      {{"--chains", "8", "3", "1", "1", "o"}, 8, 0},
      {{"--chain-id=5", "3", "1", "1", "o"}, 1, 5},
      {{"--chain-id", "16", "--chains=4", "--seed", "9", "3", "1", "1", "o"}, 4, 16},
      {{"--chains", "4096", "3", "1", "1", "o"}, 4096, 0},
      {{"--chains", "2", "--chain-id", "4294967294", "3", "1", "1", "o"}, 2, 4294967294u},
  };
  for (const auto& c : cases) {
    const auto parsed = parseCommandLine(c.arguments);
    const auto* settings = std::get_if<RunSettings>(&parsed);
    ASSERT_NE(settings, nullptr) << c.arguments[0];
    EXPECT_EQ(settings->chains, c.chains);
    EXPECT_EQ(settings->firstChainId, c.firstChainId);
    // A parser that left an option's value among the positional arguments would put a wrong number
    // here, or find too many arguments.
    EXPECT_EQ(settings->nVars, 3);
  }
}

// Each bound has its own option, and both ways of giving a value are mixed in one command line. A
// bound of 0 is a real bound that forbids that kind of edge, so it must stay distinct from no
// bound.
TEST(ParseCommandLine, ReadsTheBoundsOfARestrictedTarget) {
  const auto parsed = parseCommandLine({"--max-edges", "4", "--max-degree=2", "--max-directed", "3",
                                        "--max-undirected", "5", "--max-bidirected=0", "6", "1",
                                        "1", "o"});
  const auto* settings = std::get_if<RunSettings>(&parsed);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->bounds.maxEdges, 4);
  EXPECT_EQ(settings->bounds.maxDegree, 2);
  EXPECT_EQ(settings->bounds.maxDirected, 3);
  EXPECT_EQ(settings->bounds.maxUndirected, 5);
  EXPECT_EQ(settings->bounds.maxBidirected, 0);
  const auto plain = parseCommandLine({"6", "1", "1", "o"});
  // any() tells a restricted run from a plain one, so it has to be false when no bound was given.
  EXPECT_FALSE(std::get<RunSettings>(plain).bounds.any());
  // The argument after an option is taken as its value even when it begins with a dash, so the
  // refusal is about the value -1 and not about an unknown option.
  const auto negative = parseCommandLine({"--max-edges", "-1", "6", "1", "1", "o"});
  ASSERT_TRUE(std::holds_alternative<OptionError>(negative));
  EXPECT_EQ(std::get<OptionError>(negative).message,
            "--max-edges takes an integer from 0 to 2147483647, not '-1'");
  // The record's arguments hold the bounds, so a resumed run keeps them.
  EXPECT_TRUE(std::holds_alternative<OptionError>(
      parseCommandLine({"--resume", "r.json", "--max-edges", "3"})));
}

// Option values do not get atoi's leniency: a leading blank, trailing letters, a sign or an empty
// value is refused. The rows step just over each limit, such as 4294967296 for the seed and 0 or
// 4097 for the chains. The last row has values that are good one by one, but its second chain
// would need the id 4294967296.
TEST(ParseCommandLine, RefusesBadOptions) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--seed", "-1", "3", "1", "1", "o"},
       "--seed takes an integer from 0 to 4294967295, not '-1'"},
      {{"--seed", "4294967296", "3", "1", "1", "o"},
       "--seed takes an integer from 0 to 4294967295, not '4294967296'"},
      {{"--seed", "12x", "3", "1", "1", "o"},
       "--seed takes an integer from 0 to 4294967295, not '12x'"},
      {{"--seed="}, "--seed takes an integer from 0 to 4294967295, not ''"},
      {{"--seed"}, "--seed needs a value"},
      {{"--sed", "1", "3", "1", "1", "o"}, "unknown option '--sed'"},
      {{"--chains", "0", "3", "1", "1", "o"}, "--chains takes an integer from 1 to 4096, not '0'"},
      {{"--chains=4097", "3", "1", "1", "o"},
       "--chains takes an integer from 1 to 4096, not '4097'"},
      {{"--chains", " 2", "3", "1", "1", "o"}, "--chains takes an integer from 1 to 4096, not ' 2'"},
      {{"--chains"}, "--chains needs a value"},
      {{"--chain-id", "-1", "3", "1", "1", "o"},
       "--chain-id takes an integer from 0 to 4294967295, not '-1'"},
      {{"--chain-id", "4294967295", "--chains", "2", "3", "1", "1", "o"},
       "--chain-id 4294967295 with --chains 2 goes past the largest chain id 4294967295"},
  };
  for (const auto& c : cases) {
    const auto parsed = parseCommandLine(c.arguments);
    const auto* error = std::get_if<OptionError>(&parsed);
    // The rows without positional arguments, such as "--seed" alone, must still give an
    // OptionError here: a bad option is reported ahead of a wrong argument count.
    ASSERT_NE(error, nullptr) << c.message;
    EXPECT_EQ(error->message, c.message);
  }
}

// Once the first positional argument is read, an argument that looks like an option is refused by
// its place, whether its name is known or not: "--bogus" gets the same message as "--seed". The
// rows with nullptr assert that no OptionError comes back, and leave open which other alternative
// does.
TEST(ParseCommandLine, NamesAnOptionAfterThePositionalArguments) {
  const struct {
    std::vector<std::string> arguments;
    const char* option;  // nullptr: no error
  } cases[] = {
      {{"5", "10", "250", "out/", "--seed", "3"}, "--seed"},
      {{"5", "10", "250", "out/", "--progress"}, "--progress"},
      {{"5", "--chains", "2", "10", "250", "out/"}, "--chains"},
      {{"5", "10", "--bogus", "out/"}, "--bogus"},
      // savePath is used verbatim, and "--" ends the options.
      {{"5", "10", "250", "--out/"}, nullptr},
      {{"--", "5", "10", "250", "out/", "--seed"}, nullptr},
      {{"5", "10", "250", "--"}, nullptr},
  };
  for (const auto& c : cases) {
    const auto parsed = parseCommandLine(c.arguments);
    const auto* error = std::get_if<OptionError>(&parsed);
    if (c.option == nullptr) {
      EXPECT_EQ(error, nullptr) << c.arguments.back();
      // Rows without an expected option must stop here, since building a std::string from a null
      // pointer below would be undefined.
      continue;
    }
    ASSERT_NE(error, nullptr) << c.option;
    EXPECT_EQ(error->message, std::string("option '") + c.option +
                                  "' after the positional arguments: options come before n_vars");
  }
}

// A count of 0 is accepted silently; a negative one is kept as read and warned of with its effect.
TEST(ParseCommandLine, WarnsOfNegativeCountsOnce) {
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> warnings;
  } cases[] = {
      {{"5", "-10", "-20", "o"},
       {"n_itsBetweenSamples -10 is negative: no transitions are made",
        "n_samples -20 is negative: no samples are taken"}},
      {{"5", "0", "0", "o"}, {}},
      // A number read in part is warned of once, as such.
      {{"5", "-3x", "1", "o"}, {"n_itsBetweenSamples \"-3x\" read as -3"}},
      // A negative n_vars is refused by the run itself.
      {{"-5", "1", "1", "o"}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::get<RunSettings>(parseCommandLine(c.arguments)).warnings, c.warnings)
        << c.arguments[1];
}

// Option values are not counted: in "--seed 1 2 3 4" the 1 belongs to the seed, which leaves three
// positional arguments where four are needed. Both too few and too many give the same alternative,
// and --help needs none.
TEST(ParseCommandLine, CountsOnlyPositionalArguments) {
  EXPECT_TRUE(std::holds_alternative<WrongArgumentCount>(parseCommandLine({})));
  EXPECT_TRUE(std::holds_alternative<WrongArgumentCount>(parseCommandLine({"1", "2", "3"})));
  EXPECT_TRUE(
      std::holds_alternative<WrongArgumentCount>(parseCommandLine({"1", "2", "3", "4", "5"})));
  EXPECT_TRUE(std::holds_alternative<WrongArgumentCount>(
      parseCommandLine({"--seed", "1", "2", "3", "4"})));
  EXPECT_TRUE(std::holds_alternative<ShowHelp>(parseCommandLine({"--help"})));
}

}  // namespace
}  // namespace mvrcg

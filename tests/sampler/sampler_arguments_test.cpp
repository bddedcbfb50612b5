/*
 * Checks what parseCommandLine makes of an argument list, along with the help and usage texts that
 * go with it. A parse gives one of several alternatives: a FreshRun with its settings and display,
 * a ResumeRun with the path of a record, ShowVersion, ShowHelp, WrongArgumentCount, or a Problem
 * with its message. The tests parse a list, often from a table of cases, and look into the
 * alternative they expect. Where a message is compared it is compared in full, so a new wording or
 * range in the parser has to be entered here too.
 */
#include "sampler/sampler_arguments.hpp"

#include <gtest/gtest.h>

namespace mvrcg {
namespace {

// The settings of a command line that starts a run, or null.
const RunSettings* settingsOf(const CommandLine& parsed) {
  // The pointer leads into parsed, so the caller keeps the parsed command line in a variable for
  // as long as it reads the settings; with a temporary it would dangle. get_if returns null, and
  // does not throw, when another alternative is held.
  const auto* fresh = std::get_if<FreshRun>(&parsed);
  return fresh == nullptr ? nullptr : &fresh->settings;
}

// For tests in which anything but a fresh run is a failure: std::get then throws
// std::bad_variant_access, which GoogleTest reports. The result refers into parsed and lives no
// longer than it does.
const RunSettings& freshSettings(const CommandLine& parsed) {
  return std::get<FreshRun>(parsed).settings;
}

// A leading blank and a sign are accepted: " 7" is 7, "+3" is 3 and "-4" is -4. 2147483647 is the
// largest std::int32_t. The path may be empty. In the last case the first "--" ends the options,
// which lets "--p" stand as the path.
TEST(ParseCommandLine, ReadsPositionalArgumentsAsWholeNumbers) {
  const struct {
    std::vector<std::string> arguments;
    std::int32_t nVars, nIts, nSamples;
    const char* savePath;
  } cases[] = {
      {{"5", "10", "250", "out/"}, 5, 10, 250, "out/"},
      {{" 7", "+3", "12", ""}, 7, 3, 12, ""},
      {{"-4", "0", "2147483647", "x"}, -4, 0, 2147483647, "x"},
      {{"--", "5", "2", "3", "--p"}, 5, 2, 3, "--p"},
  };
  for (const auto& c : cases) {
    const auto parsed = parseCommandLine(c.arguments);
    const auto* settings = settingsOf(parsed);
    // Ends the whole test at the first case that gives no fresh run, since the lines below
    // dereference the pointer.
    ASSERT_NE(settings, nullptr) << c.arguments[0];
    EXPECT_EQ(settings->nVars, c.nVars);
    EXPECT_EQ(settings->nItsBetweenSamples, c.nIts);
    EXPECT_EQ(settings->nSamples, c.nSamples);
    EXPECT_EQ(settings->savePath, c.savePath);
    // None of the cases has an option, so these are the defaults: no seed, one chain, and chain
    // ids from 0.
    EXPECT_FALSE(settings->seed);
    EXPECT_EQ(settings->chains, 1u);
    EXPECT_EQ(settings->firstChainId, 0u);
  }
}

// Text that is no whole number, or one beyond an int, is a usage error naming it: read as atoi
// reads it, "out/ 5 10 250" would run with 0 nodes and a savePath of "250".
TEST(ParseCommandLine, RefusesPositionalNumbersThatAreNotWholeNumbers) {
  // Each list has a single bad number, which the message names and quotes as it was given.
  // 2147483648 is one past the largest int. A blank after the digits is refused though one before
  // them is read, and a second sign is refused too. -99999999999 fails for its size, not for its
  // sign, as -4 is read in the test above.
  const struct {
    std::vector<std::string> arguments;
    const char* refusal;
  } cases[] = {
      {{"out/", "5", "10", "250"},
       "n_vars must be a whole number from 0 to 2147483647, not \"out/\""},
      {{"five", "10", "5", "out/"},
       "n_vars must be a whole number from 0 to 2147483647, not \"five\""},
      {{"99999999999", "10", "5", "out/"},
       "n_vars must be a whole number from 0 to 2147483647, not \"99999999999\""},
      {{"5", "2147483648", "5", "out/"},
       "n_itsBetweenSamples must be a whole number from 0 to 2147483647, not \"2147483648\""},
      {{"5", "10", "1e6", "out/"},
       "n_samples must be a whole number from 0 to 2147483647, not \"1e6\""},
      {{"5", "10", "10k", "out/"},
       "n_samples must be a whole number from 0 to 2147483647, not \"10k\""},
      {{"5", "10", "", "out/"}, "n_samples must be a whole number from 0 to 2147483647, not \"\""},
      {{"5", "10", "12 ", "out/"},
       "n_samples must be a whole number from 0 to 2147483647, not \"12 \""},
      {{"5", "10", "-", "out/"},
       "n_samples must be a whole number from 0 to 2147483647, not \"-\""},
      {{"5", "10", "+-3", "out/"},
       "n_samples must be a whole number from 0 to 2147483647, not \"+-3\""},
      {{"5", "10", "2.5", "out/"},
       "n_samples must be a whole number from 0 to 2147483647, not \"2.5\""},
      {{"5", "-99999999999", "1", "out/"},
       "n_itsBetweenSamples must be a whole number from 0 to 2147483647, not \"-99999999999\""},
  };
  for (const auto& c : cases) {
    const auto parsed = parseCommandLine(c.arguments);
    const auto* error = std::get_if<Problem>(&parsed);
    // The third argument is printed as well because many cases share the first one and differ only
    // in n_samples.
    ASSERT_NE(error, nullptr) << c.arguments[0] << " " << c.arguments[2];
    EXPECT_EQ(error->what, c.refusal);
  }
}

TEST(ParseCommandLine, ReadsTheProgressSwitchesVersionAndResume) {
  // The later of two contradicting switches wins: --progress followed by --no-progress gives
  // Hidden.
  const struct {
    std::vector<std::string> arguments;
    ProgressDisplay progress;
  } switches[] = {
      {{"5", "1", "1", "o"}, ProgressDisplay::WhenTerminal},
      {{"--progress", "5", "1", "1", "o"}, ProgressDisplay::Shown},
      {{"--progress", "--no-progress", "5", "1", "1", "o"}, ProgressDisplay::Hidden},
  };
  for (const auto& c : switches)
    EXPECT_EQ(std::get<FreshRun>(parseCommandLine(c.arguments)).display.progress, c.progress);
  EXPECT_TRUE(std::holds_alternative<ShowVersion>(parseCommandLine({"--version"})));

  // The switch may stand before or after --resume, and the record's name may be an argument of its
  // own or follow an equals sign; both lists must give the same result.
  for (const auto& arguments : {std::vector<std::string>{"--no-progress", "--resume", "r.json"},
                                std::vector<std::string>{"--resume=r.json", "--no-progress"}}) {
    const auto parsed = parseCommandLine(arguments);
    const auto* resume = std::get_if<ResumeRun>(&parsed);
    ASSERT_NE(resume, nullptr) << arguments[0];
    EXPECT_EQ(resume->recordPath, "r.json");
    EXPECT_EQ(resume->display.progress, ProgressDisplay::Hidden);
  }
  const auto quiet = parseCommandLine({"--quiet", "--resume", "r.json"});
  EXPECT_TRUE(std::get<ResumeRun>(quiet).display.quiet);
  EXPECT_FALSE(std::get<ResumeRun>(parseCommandLine({"--resume", "r.json"})).display.quiet);
  EXPECT_TRUE(std::get<FreshRun>(parseCommandLine({"--quiet", "5", "1", "1", "o"})).display.quiet);
  EXPECT_FALSE(std::get<FreshRun>(parseCommandLine({"5", "1", "1", "o"})).display.quiet);
  // The same message answers positional arguments after the record and an option before it:
  // --chains is refused although --resume comes later in the list.
  const std::string refusal =
      "--resume takes no other arguments than --progress, --no-progress or --quiet: the run "
      "record holds them";
  for (const auto& arguments : {std::vector<std::string>{"--resume", "r.json", "5", "1", "1", "o"},
                                std::vector<std::string>{"--chains", "2", "--resume", "r.json"}})
    EXPECT_EQ(std::get<Problem>(parseCommandLine(arguments)).what, refusal);
  // A missing value and an empty one are told apart: with nothing after it --resume has no value,
  // while "--resume=" has one, the empty name.
  EXPECT_EQ(std::get<Problem>(parseCommandLine({"--resume"})).what, "--resume needs a value");
  EXPECT_EQ(std::get<Problem>(parseCommandLine({"--resume="})).what,
            "--resume needs a run record, not an empty name");
}

TEST(ParseCommandLine, ReadsTheSeedInBothForms) {
  for (const auto& arguments : {std::vector<std::string>{"--seed", "42", "3", "1", "1", "o"},
                                std::vector<std::string>{"--seed=42", "3", "1", "1", "o"}}) {
    const auto parsed = parseCommandLine(arguments);
    ASSERT_TRUE(std::holds_alternative<FreshRun>(parsed));
    EXPECT_EQ(freshSettings(parsed).seed, 42u);
  }
  // 4294967295 is 2^32 - 1, the largest seed accepted; its neighbour 4294967296 is among the
  // refusals of RefusesBadOptions.
  const auto largest = parseCommandLine({"--seed", "4294967295", "3", "1", "1", "o"});
  EXPECT_EQ(freshSettings(largest).seed, 4294967295u);
}

TEST(ParseCommandLine, ReadsTheChainOptions) {
  // Both upper limits are reached: 4096 chains, and two chains from id 4294967294, which take the
  // ids 4294967294 and 4294967295. An option that is not given keeps its default, one chain or a
  // first id of 0.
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
    const auto* settings = settingsOf(parsed);
    ASSERT_NE(settings, nullptr) << c.arguments[0];
    EXPECT_EQ(settings->chains, c.chains);
    EXPECT_EQ(settings->firstChainId, c.firstChainId);
    // Shows that each option took its own value and no more: a value left over would shift the
    // positional arguments, and n_vars would no longer be 3.
    EXPECT_EQ(settings->nVars, 3);
  }
}

TEST(ParseCommandLine, ReadsTheBoundsOfARestrictedTarget) {
  // The five bounds have five different values, so that one stored in another's place is noticed.
  // The 0 for bidirected edges is a bound like the others and has to be read as one.
  const auto parsed =
      parseCommandLine({"--max-edges", "4", "--max-degree=2", "--max-directed", "3",
                        "--max-undirected", "5", "--max-bidirected=0", "6", "1", "1", "o"});
  const auto* settings = settingsOf(parsed);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->bounds.maxEdges, 4);
  EXPECT_EQ(settings->bounds.maxDegree, 2);
  EXPECT_EQ(settings->bounds.maxDirected, 3);
  EXPECT_EQ(settings->bounds.maxUndirected, 5);
  EXPECT_EQ(settings->bounds.maxBidirected, 0);
  const auto plain = parseCommandLine({"6", "1", "1", "o"});
  EXPECT_FALSE(freshSettings(plain).bounds.any());
  // The argument after --max-edges is taken as its value even though it starts with a dash, so the
  // refusal is about the range and not about an unknown option.
  const auto negative = parseCommandLine({"--max-edges", "-1", "6", "1", "1", "o"});
  ASSERT_TRUE(std::holds_alternative<Problem>(negative));
  EXPECT_EQ(std::get<Problem>(negative).what,
            "--max-edges takes an integer from 0 to 2147483647, not '-1'");
  // The record's arguments hold the bounds, so a resumed run keeps them.
  EXPECT_TRUE(std::holds_alternative<Problem>(
      parseCommandLine({"--resume", "r.json", "--max-edges", "3"})));
}

TEST(ParseCommandLine, ReadsTheGenerator) {
  // Naming philox gives the same result as leaving the option out, and a seed beside the option
  // does not change the choice.
  const struct {
    std::vector<std::string> arguments;
    Generator generator;
  } cases[] = {
      {{"3", "1", "1", "o"}, Generator::Philox},
      {{"--generator", "rand", "3", "1", "1", "o"}, Generator::Rand},
      {{"--generator=philox", "3", "1", "1", "o"}, Generator::Philox},
      {{"--generator=rand", "--seed", "4", "3", "1", "1", "o"}, Generator::Rand},
  };
  for (const auto& c : cases) {
    const auto parsed = parseCommandLine(c.arguments);
    const auto* settings = settingsOf(parsed);
    ASSERT_NE(settings, nullptr) << c.arguments[0];
    EXPECT_EQ(settings->generator, c.generator) << c.arguments[0];
  }
}

// The help of --kernel and --generator and the usage lines list each row of the name tables, so
// that a new kernel or generator shows up in --help; the default is marked, and the sampler's
// help says what each does.
TEST(ParseCommandLine, NamesEveryKernelAndGeneratorInTheHelp) {
  const std::string help = helpText();
  const std::string kernelHelp = kernelOption().help;
  std::string kernels;
  for (const KernelRow& row : KERNELS) {
    // The quotes keep a name from being found inside a longer one, and the mark has to follow the
    // closing quote of the default directly.
    const std::string listed = "\"" + std::string(row.name) + "\"" +
                               (row.kernel == DEFAULT_KERNEL ? " (the default)" : "") + " ";
    EXPECT_NE(kernelHelp.find(listed), std::string::npos) << row.name;
    // Joins the names in the order of the table, with a bar between them and none before the
    // first, as the usage line shows them in its brackets.
    kernels += (kernels.empty() ? "" : "|") + std::string(row.name);
  }
  EXPECT_EQ(kernelUsageNames(), kernels);
  EXPECT_NE(help.find("[--kernel " + kernels + "]"), std::string::npos);
  std::string generators;
  for (const GeneratorRow& row : GENERATORS) {
    // The texts looked for are "philox" (the default) and "rand", each in its quotes and with a
    // blank behind it.
    const std::string listed = "\"" + std::string(row.name) + "\"" +
                               (row.generator == DEFAULT_GENERATOR ? " (the default)" : "") + " ";
    EXPECT_NE(help.find(listed), std::string::npos) << row.name;
    generators += (generators.empty() ? "" : "|") + std::string(row.name);
  }
  EXPECT_EQ(generatorUsageNames(), generators);
  EXPECT_NE(help.find("[--generator " + generators + "]"), std::string::npos);
  // Without descriptions, the names alone after the program's lead.
  EXPECT_EQ(generatorOption("draw from G: ", " or ").help,
            "draw from G: \"philox\" (the default) or \"rand\"");
}

TEST(ParseCommandLine, RefusesBadOptions) {
  // Option values are read more strictly than positional numbers: " 2" is refused here while " 7"
  // passes as n_vars. The last chain id is the first plus the number of chains less one, so
  // 4294967295 with two chains would need 4294967296. A faulty option is reported before missing
  // positional arguments are counted, as "--seed" alone shows.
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
      {{"--chains", " 2", "3", "1", "1", "o"},
       "--chains takes an integer from 1 to 4096, not ' 2'"},
      {{"--chains"}, "--chains needs a value"},
      {{"--chain-id", "-1", "3", "1", "1", "o"},
       "--chain-id takes an integer from 0 to 4294967295, not '-1'"},
      {{"--chain-id", "4294967295", "--chains", "2", "3", "1", "1", "o"},
       "--chain-id 4294967295 with --chains 2 goes past the largest chain id 4294967295"},
      {{"--generator", "mt19937", "3", "1", "1", "o"},
       "--generator takes philox or rand, not 'mt19937'"},
      {{"--generator=", "3", "1", "1", "o"}, "--generator takes philox or rand, not ''"},
      {{"--generator"}, "--generator needs a value"},
      // The record holds the generator of the run it resumes.
      {{"--generator", "rand", "--resume", "r.json"},
       "--resume takes no other arguments than --progress, --no-progress or --quiet: the run "
       "record holds them"},
  };
  for (const auto& c : cases) {
    const auto parsed = parseCommandLine(c.arguments);
    const auto* error = std::get_if<Problem>(&parsed);
    ASSERT_NE(error, nullptr) << c.message;
    EXPECT_EQ(error->what, c.message);
  }
}

TEST(ParseCommandLine, NamesAnOptionAfterThePositionalArguments) {
  // A misplaced option is named whether it exists or not: --bogus gets this message and not the
  // one for an unknown option. The same kind of text passes in the fourth place, where it is the
  // savePath.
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
    const auto* error = std::get_if<Problem>(&parsed);
    // These lists need only be free of a Problem; which other alternative they give is not looked
    // at here.
    if (c.option == nullptr) {
      EXPECT_EQ(error, nullptr) << c.arguments.back();
      continue;
    }
    ASSERT_NE(error, nullptr) << c.option;
    EXPECT_EQ(error->what, std::string("option '") + c.option +
                               "' after the positional arguments: options come before n_vars");
  }
}

TEST(ParseCommandLine, WarnsOfNegativeCountsOnce) {
  // The whole list of warnings is compared, so a warning given twice fails, and so does one out of
  // order: n_itsBetweenSamples comes before n_samples. Zero draws no warning.
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> warnings;
  } cases[] = {
      {{"5", "-10", "-20", "o"},
       {"n_itsBetweenSamples -10 is negative: no transitions are made",
        "n_samples -20 is negative: no samples are taken"}},
      {{"5", "0", "0", "o"}, {}},
      // A negative n_vars is refused by the run itself.
      {{"-5", "1", "1", "o"}, {}},
  };
  // The parsed command line is a temporary, which is enough because the reference into it is used
  // only within this comparison.
  for (const auto& c : cases)
    EXPECT_EQ(freshSettings(parseCommandLine(c.arguments)).warnings, c.warnings) << c.arguments[1];
}

TEST(ParseCommandLine, CountsOnlyPositionalArguments) {
  EXPECT_TRUE(std::holds_alternative<WrongArgumentCount>(parseCommandLine({})));
  EXPECT_TRUE(std::holds_alternative<WrongArgumentCount>(parseCommandLine({"1", "2", "3"})));
  EXPECT_TRUE(
      std::holds_alternative<WrongArgumentCount>(parseCommandLine({"1", "2", "3", "4", "5"})));
  // --seed takes the 1 as its value, which leaves three positional arguments where four are
  // needed.
  EXPECT_TRUE(
      std::holds_alternative<WrongArgumentCount>(parseCommandLine({"--seed", "1", "2", "3", "4"})));
  EXPECT_TRUE(std::holds_alternative<ShowHelp>(parseCommandLine({"--help"})));
}

}  // namespace
}  // namespace mvrcg

/*
 * Feeds lists of argument strings to parseCommandLine and checks which alternative of the returned
 * variant comes back: RunSettings with its fields, OptionError with its exact message,
 * WrongArgumentCount or ShowHelp. The tests for valid and refused input mostly walk a table of
 * cases, and an ASSERT on the alternative stops the test before a null pointer is read. Positional
 * numbers are read leniently here, while option values must be whole integers inside a stated
 * range.
 */
#include "main/options.hpp"

#include <gtest/gtest.h>

namespace mvrcg {
namespace {

// Positional counts follow atoi: leading space and a plus sign are passed over, reading stops at
// the first character that does not fit, and text without digits gives 0. So "12abc" is 12, "1e6"
// is 1 and "abc" is 0. The "--" ends the options, which makes the "--5" after it a positional
// argument that reads as 0.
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
    ASSERT_NE(settings, nullptr) << c.arguments[0];
    EXPECT_EQ(settings->nVars, c.nVars);
    EXPECT_EQ(settings->nItsBetweenSamples, c.nIts);
    EXPECT_EQ(settings->nSamples, c.nSamples);
    EXPECT_EQ(settings->savePath, c.savePath);
    EXPECT_FALSE(settings->seed);
    EXPECT_EQ(settings->chains, 1u);
    EXPECT_EQ(settings->firstChainId, 0u);
  }
}

TEST(ParseCommandLine, ReadsTheSeedInBothForms) {
  for (const auto& arguments : {std::vector<std::string>{"--seed", "42", "3", "1", "1", "o"},
                                std::vector<std::string>{"--seed=42", "3", "1", "1", "o"}}) {
    const auto parsed = parseCommandLine(arguments);
    ASSERT_TRUE(std::holds_alternative<RunSettings>(parsed));
    EXPECT_EQ(std::get<RunSettings>(parsed).seed, 42u);
  }
  // 4294967295 is 2^32 - 1, the top of the accepted range, so it must come through without
  // wrapping.
  const auto largest = parseCommandLine({"--seed", "4294967295", "3", "1", "1", "o"});
  EXPECT_EQ(std::get<RunSettings>(largest).seed, 4294967295u);
}

// The options may come in any order and in both forms. The last case is the upper edge: 2 chains
// from 4294967294 take the ids 4294967294 and 4294967295, which still fit 32 bits.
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
    EXPECT_EQ(settings->nVars, 3);
  }
}

// An option error comes before the argument count: "--seed=" alone is refused for its empty value,
// not for the absent positional arguments. Option values get no atoi leniency, so " 2" and "12x"
// fail.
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
    ASSERT_NE(error, nullptr) << c.message;
    EXPECT_EQ(error->message, c.message);
  }
}

TEST(ParseCommandLine, CountsOnlyPositionalArguments) {
  EXPECT_TRUE(std::holds_alternative<WrongArgumentCount>(parseCommandLine({})));
  EXPECT_TRUE(std::holds_alternative<WrongArgumentCount>(parseCommandLine({"1", "2", "3"})));
  EXPECT_TRUE(
      std::holds_alternative<WrongArgumentCount>(parseCommandLine({"1", "2", "3", "4", "5"})));
  // Five strings, but --seed takes the "1", which leaves three positional arguments.
  EXPECT_TRUE(std::holds_alternative<WrongArgumentCount>(
      parseCommandLine({"--seed", "1", "2", "3", "4"})));
  EXPECT_TRUE(std::holds_alternative<ShowHelp>(parseCommandLine({"--help"})));
}

}  // namespace
}  // namespace mvrcg

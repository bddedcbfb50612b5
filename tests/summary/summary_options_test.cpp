#include "summary/summary_options.hpp"

#include <gtest/gtest.h>

namespace mvrcg {
namespace {

TEST(ParseSummaryCommandLine, ReadsTheRunAndTheOptions) {
  const struct {
    std::vector<std::string> arguments;
    std::int32_t nVars, nIts, nSamples;
    const char* savePath;
    std::optional<std::string> csv, trace;
  } cases[] = {
      {{"5", "10", "250", "out/"}, 5, 10, 250, "out/", std::nullopt, std::nullopt},
      {{"--csv", "s.csv", "--trace=t.svg", "0", "-3", "1", ""}, 0, -3, 1, "", "s.csv", "t.svg"},
      {{"--trace", "t.svg", "--", "4", "1", "2", "--x"}, 4, 1, 2, "--x", std::nullopt, "t.svg"},
  };
  for (const auto& c : cases) {
    const auto parsed = parseSummaryCommandLine(c.arguments);
    const auto* settings = std::get_if<SummarySettings>(&parsed);
    ASSERT_NE(settings, nullptr) << c.arguments[0];
    EXPECT_EQ(settings->run.nVars, c.nVars);
    EXPECT_EQ(settings->run.nItsBetweenSamples, c.nIts);
    EXPECT_EQ(settings->run.nSamples, c.nSamples);
    EXPECT_EQ(settings->run.savePath, c.savePath);
    EXPECT_EQ(settings->csvPath, c.csv);
    EXPECT_EQ(settings->tracePath, c.trace);
  }
  EXPECT_TRUE(std::holds_alternative<ShowHelp>(parseSummaryCommandLine({"--help", "x"})));
}

TEST(ParseSummaryCommandLine, ReadsTheChainsOfARunAsTheSamplerNumbersThem) {
  const auto parsed = parseSummaryCommandLine({"--chains", "3", "--chain-id=4", "5", "1", "2", "o"});
  const auto* settings = std::get_if<SummarySettings>(&parsed);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->run.chains, 3u);
  EXPECT_EQ(settings->run.firstChainId, 4u);
  const auto defaults = parseSummaryCommandLine({"5", "1", "2", "o"});
  EXPECT_EQ(std::get<SummarySettings>(defaults).run.chains, 1u);
  EXPECT_EQ(std::get<SummarySettings>(defaults).run.firstChainId, 0u);
}

TEST(ParseSummaryCommandLine, RefusesWhatItCannotRead) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{}, "expected the 4 arguments n_vars n_itsBetweenSamples n_samples savePath, got 0"},
      {{"5", "10", "250"}, "expected the 4 arguments n_vars n_itsBetweenSamples n_samples savePath, got 3"},
      {{"5x", "10", "250", "o"}, "n_vars takes a whole number of at least 0, not '5x'"},
      {{"-1", "10", "250", "o"}, "n_vars takes a whole number of at least 0, not '-1'"},
      {{"5", "", "250", "o"}, "n_itsBetweenSamples takes a whole number, not ''"},
      {{"5", "10", "0", "o"}, "n_samples takes a whole number of at least 1, not '0'"},
      {{"5", "10", "99999999999", "o"}, "n_samples takes a whole number of at least 1, not '99999999999'"},
      {{"--csv"}, "--csv needs a file name"},
      {{"--trace=", "5", "10", "250", "o"}, "--trace needs a file name"},
      {{"--seed", "1", "5", "10", "250", "o"}, "unknown option '--seed'"},
      {{"--chains", "0", "5", "10", "250", "o"}, "--chains takes an integer from 1 to 4096, not '0'"},
      {{"--chains"}, "--chains needs a value"},
      {{"--chain-id", "4294967295", "--chains", "2", "5", "10", "250", "o"},
       "--chain-id with --chains goes past the largest chain id"},
  };
  for (const auto& c : cases) {
    const auto parsed = parseSummaryCommandLine(c.arguments);
    const auto* error = std::get_if<OptionError>(&parsed);
    ASSERT_NE(error, nullptr) << c.message;
    EXPECT_EQ(error->message, c.message);
  }
}

}  // namespace
}  // namespace mvrcg

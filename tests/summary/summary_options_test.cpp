/*
 * Checks how the arguments of the summary program become settings. parseSummaryCommandLine returns
 * a variant that holds SummarySettings, ShowHelp, ShowVersion or a Problem with its message. The
 * tests run it over tables of argument lists and mostly ask with get_if for the alternative they
 * expect, stopping at a null pointer before a field is read. No test creates the files it names.
 * The earlier tests cover accepted input and defaults, the last one the wording of refusals.
 */
#include "summary/summary_options.hpp"

#include <gtest/gtest.h>

namespace mvrcg {
namespace {

// An option takes its value from the next argument or after an equals sign. A -3 is read as a
// number, not as an option, so it can be n_itsBetweenSamples. After -- the rest is positional,
// which lets --x be a save path, and an empty save path is accepted as given.
TEST(ParseSummaryCommandLine, ReadsTheRunAndTheOptions) {
  const struct {
    std::vector<std::string> arguments;
    std::int32_t nVars, nIts, nSamples;
    const char* savePath;
    // The default for html lets the rows that do not use it leave it out.
    std::optional<std::string> csv, trace, html = std::nullopt;
  } cases[] = {
      {{"5", "10", "250", "out/"}, 5, 10, 250, "out/", std::nullopt, std::nullopt},
      {{"--csv", "s.csv", "--trace=t.svg", "0", "-3", "1", ""}, 0, -3, 1, "", "s.csv", "t.svg"},
      {{"--trace", "t.svg", "--", "4", "1", "2", "--x"}, 4, 1, 2, "--x", std::nullopt, "t.svg"},
      {{"--html", "r.html", "--csv=s.csv", "4", "1", "2", "o"},
       4,
       1,
       2,
       "o",
       "s.csv",
       std::nullopt,
       "r.html"},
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
    EXPECT_EQ(settings->htmlPath, c.html);
  }
  // Help and version take precedence over the count of run arguments: the lone x is not reported
  // as a wrong number of them, and --version works behind another option too.
  EXPECT_TRUE(std::holds_alternative<ShowHelp>(parseSummaryCommandLine({"--help", "x"})));
  EXPECT_TRUE(std::holds_alternative<ShowVersion>(parseSummaryCommandLine({"--version"})));
  EXPECT_TRUE(std::holds_alternative<ShowVersion>(
      parseSummaryCommandLine({"--thin", "2", "--version", "x"})));
}

// With no options, no sample is dropped as warm-up (0), each one is kept (thin 1), the layout is
// files and adjacencies are traced. The words of a statistic's name may be joined by spaces,
// hyphens or underscores. The row with a record has no run arguments, and the selection options
// still apply to it.
TEST(ParseSummaryCommandLine, ReadsWhichSamplesToKeepAndWhatToDraw) {
  const struct {
    const char* label;
    std::vector<std::string> arguments;
    std::int64_t warmup, thin;
    SampleLayout layout;
    Statistic traced;
  } cases[] = {
      {"defaults", {"5", "1", "2", "o"}, 0, 1, SampleLayout::Files, STAT_ADJACENCIES},
      {"warm-up and thinning",
       {"--warmup", "100", "--thin=3", "5", "1", "2", "o"},
       100,
       3,
       SampleLayout::Files,
       STAT_ADJACENCIES},
      {"a warm-up of none",
       {"--warmup=0", "5", "1", "2", "o"},
       0,
       1,
       SampleLayout::Files,
       STAT_ADJACENCIES},
      {"the stream layout",
       {"--layout", "stream", "5", "1", "2", "o"},
       0,
       1,
       SampleLayout::Stream,
       STAT_ADJACENCIES},
      {"the compressed stream",
       {"--layout", "stream.gz", "5", "1", "2", "o"},
       0,
       1,
       SampleLayout::StreamGzip,
       STAT_ADJACENCIES},
      {"the files layout named",
       {"--layout=files", "5", "1", "2", "o"},
       0,
       1,
       SampleLayout::Files,
       STAT_ADJACENCIES},
      {"a statistic by its name",
       {"--trace-statistic", "undirected edges", "5", "1", "2", "o"},
       0,
       1,
       SampleLayout::Files,
       STAT_UNDIRECTED},
      {"a statistic with hyphens",
       {"--trace-statistic=no-directed-and-no-bidirected-edge", "5", "1", "2", "o"},
       0,
       1,
       SampleLayout::Files,
       STAT_NO_DIRECTED_NO_BIDIRECTED},
      {"with underscores",
       {"--trace-statistic", "bidirected_edges", "5", "1", "2", "o"},
       0,
       1,
       SampleLayout::Files,
       STAT_BIDIRECTED},
      {"with a record",
       {"--warmup", "5", "--thin", "2", "--record", "r.run.json"},
       5,
       2,
       SampleLayout::Files,
       STAT_ADJACENCIES},
  };
  for (const auto& c : cases) {
    const auto parsed = parseSummaryCommandLine(c.arguments);
    const auto* settings = std::get_if<SummarySettings>(&parsed);
    // The message is built on failure alone. That matters because std::get<Problem> throws when
    // the variant holds settings, as it does whenever the parse succeeds.
    ASSERT_NE(settings, nullptr) << c.label << ": " << std::get<Problem>(parsed).what;
    EXPECT_FALSE(settings->findWarmup) << c.label;
    EXPECT_EQ(settings->selection.warmup, c.warmup) << c.label;
    EXPECT_EQ(settings->selection.thin, c.thin) << c.label;
    EXPECT_EQ(settings->run.layout, c.layout) << c.label;
    EXPECT_EQ(settings->traceStatistic, c.traced) << c.label;
  }
}

TEST(ParseSummaryCommandLine, ReadsTheChainsOfARunAsTheSamplerNumbersThem) {
  const auto parsed =
      parseSummaryCommandLine({"--chains", "3", "--chain-id=4", "5", "1", "2", "o"});
  const auto* settings = std::get_if<SummarySettings>(&parsed);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->run.chains, 3u);
  // Ids run on from the first one, so 3 chains from 4 are chains 4, 5 and 6.
  EXPECT_EQ(settings->run.firstChainId, 4u);
  const auto defaults = parseSummaryCommandLine({"5", "1", "2", "o"});
  // Here std::get throws if the parse gave anything but settings, which fails the test.
  EXPECT_EQ(std::get<SummarySettings>(defaults).run.chains, 1u);
  EXPECT_EQ(std::get<SummarySettings>(defaults).run.firstChainId, 0u);
}

// --warmup auto asks for the warm-up to be found; the last --warmup given counts.
TEST(ParseSummaryCommandLine, ReadsAWarmUpToBeFound) {
  // The last --warmup replaces both the flag and the number: 7 followed by auto leaves the flag
  // set and the number back at 0, while auto followed by 7 leaves 7 with the flag off.
  const struct {
    std::vector<std::string> arguments;
    bool find;
    std::int64_t warmup;
  } cases[] = {{{"--warmup", "auto", "5", "1", "2", "o"}, true, 0},
               {{"--warmup=auto", "--thin", "3", "--record", "r.run.json"}, true, 0},
               {{"--warmup", "7", "--warmup", "auto", "5", "1", "2", "o"}, true, 0},
               {{"--warmup", "auto", "--warmup", "7", "5", "1", "2", "o"}, false, 7}};
  for (const auto& c : cases) {
    const auto parsed = parseSummaryCommandLine(c.arguments);
    const auto* settings = std::get_if<SummarySettings>(&parsed);
    ASSERT_NE(settings, nullptr) << c.arguments[1];
    EXPECT_EQ(settings->findWarmup, c.find) << c.arguments[1];
    EXPECT_EQ(settings->selection.warmup, c.warmup) << c.arguments[1];
  }
  // The word auto is matched by case, and the refusal quotes the argument as typed.
  const auto wrong = parseSummaryCommandLine({"--warmup", "Auto", "5", "1", "2", "o"});
  ASSERT_TRUE(std::holds_alternative<Problem>(wrong));
  EXPECT_EQ(std::get<Problem>(wrong).what,
            "--warmup takes auto or a whole number of at least 0, not 'Auto'");
}

// A faulty option is reported ahead of the argument count: --csv alone lacks a file name, rather
// than being 0 of 4 arguments. An empty value after an equals sign counts as missing. 99999999999
// is beyond the 2147483647 of a 32-bit integer and gets the same message as 0. Chain id 4294967295
// is the largest in 32 bits, so a second chain would need 4294967296; that can be judged only once
// both options are known.
TEST(ParseSummaryCommandLine, RefusesWhatItCannotRead) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{}, "expected the 4 arguments n_vars n_itsBetweenSamples n_samples savePath, got 0"},
      {{"5", "10", "250"},
       "expected the 4 arguments n_vars n_itsBetweenSamples n_samples savePath, got 3"},
      {{"5x", "10", "250", "o"}, "n_vars takes a whole number of at least 0, not '5x'"},
      {{"-1", "10", "250", "o"}, "n_vars takes a whole number of at least 0, not '-1'"},
      {{"5", "", "250", "o"}, "n_itsBetweenSamples takes a whole number, not ''"},
      {{"5", "10", "0", "o"}, "n_samples takes a whole number of at least 1, not '0'"},
      {{"5", "10", "99999999999", "o"},
       "n_samples takes a whole number of at least 1, not '99999999999'"},
      {{"--csv"}, "--csv needs a file name"},
      {{"--trace=", "5", "10", "250", "o"}, "--trace needs a file name"},
      {{"--html"}, "--html needs a file name"},
      {{"--seed", "1", "5", "10", "250", "o"}, "unknown option '--seed'"},
      {{"--chains", "0", "5", "10", "250", "o"},
       "--chains takes an integer from 1 to 4096, not '0'"},
      {{"--chains"}, "--chains needs a value"},
      {{"--chain-id", "4294967295", "--chains", "2", "5", "10", "250", "o"},
       "--chain-id with --chains goes past the largest chain id"},
      {{"--warmup", "-1", "5", "10", "250", "o"},
       "--warmup takes auto or a whole number of at least 0, not '-1'"},
      {{"--warmup", "1e3", "5", "10", "250", "o"},
       "--warmup takes auto or a whole number of at least 0, not '1e3'"},
      {{"--warmup"}, "--warmup needs a value"},
      {{"--thin", "0", "5", "10", "250", "o"},
       "--thin takes a whole number of at least 1, not '0'"},
      {{"--thin="}, "--thin needs a value"},
      {{"--layout", "tar", "5", "10", "250", "o"},
       "--layout takes files, stream, stream.gz or none, not 'tar'"},
      {{"--trace-statistic", "edges", "5", "10", "250", "o"},
       "--trace-statistic takes one of 'undirected edges', 'directed edges', 'bidirected edges', "
       "'adjacencies', 'no bidirected edge', 'no directed and no bidirected edge', not 'edges'"},
      {{"--record", "r.run.json", "--layout", "stream"},
       "--record takes no run arguments and no --chains, --chain-id or --layout: the record names "
       "the run's chains and their layout"},
      {{"--record", "r.run.json", "5", "10", "250", "o"},
       "--record takes no run arguments and no --chains, --chain-id or --layout: the record names "
       "the run's chains and their layout"},
  };
  for (const auto& c : cases) {
    const auto parsed = parseSummaryCommandLine(c.arguments);
    const auto* error = std::get_if<Problem>(&parsed);
    ASSERT_NE(error, nullptr) << c.message;
    // Compared in full, so rewording a message means changing its row here as well.
    EXPECT_EQ(error->what, c.message);
  }
}

}  // namespace
}  // namespace mvrcg

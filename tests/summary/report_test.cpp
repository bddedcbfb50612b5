/*
 * Checks how the diagnostics of a statistic become what a reader sees: a table of text cells, that
 * table as aligned text or CSV, and the notes and warnings beside it. The tests build
 * StatisticSummary values by hand, so nothing is sampled and the expected strings can be worked
 * out from the initialisers. The first table test and the spacing tests share SUMMARIES and pick
 * entries by index, so its order and values are part of what they expect. Apart from the
 * single-chain note, text is compared as whole strings or cells.
 */
#include "summary/report.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace mvrcg {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// Stands for an absent diagnostic, exact value or hits alike, because nullopt converts to an empty
// optional of whatever type. An absent diagnostic becomes the cell NA.
constexpr std::nullopt_t NA = std::nullopt;

// Diagnostics in the order mean, mcse, ess_bulk, rhat, iat (in draws).
const std::vector<StatisticSummary> SUMMARIES = {
    {"adjacencies", {5.123456, 0.0123456, 812.4, 1.00234, 2.46184}, NA, NA, 10},
    {"no bidirected edge", {1.0, NA, NA, NA, NA}, NA, Hits{2000, 2000}, 10},
    {"stuck", {0.5, 0.25, 3.2, INF, 625.0}, NA, NA, 10},
    {"rare", {1e-05, 9.99e-06, 100000.0, 1.0, 0.2}, NA, NA, 10},
};

TEST(SummaryTable, RoundsForReadingAndKeepsDigitsForCsv) {
  const Table rounded = summaryTable(SUMMARIES, NumberStyle::Rounded);
  EXPECT_EQ(rounded.header, (std::vector<std::string>{"statistic", "mean", "mcse", "ess_bulk",
                                                      "rhat", "iat", "suggested_its"}));
  // iat in transitions: the draws' times 10 transitions; about twice that suggested, and the
  // spacing itself for near-independent draws.
  EXPECT_EQ(rounded.rows, (std::vector<std::vector<std::string>>{
                              {"adjacencies", "5.123", "0.01235", "812", "1.002", "24.6", "47"},
                              {"no bidirected edge", "1", "NA", "NA", "NA", "NA", "NA"},
                              {"stuck", "0.5", "0.25", "3", "inf", "6250.0", "12500"},
                              {"rare", "1e-05", "9.99e-06", "100000", "1.000", "2.0", "10"}}));
  // Full keeps the digits of the input, so iat is 2.46184 x 10 = 24.6184, while the suggestion is
  // the whole number 47 in both styles.
  const Table full = summaryTable(SUMMARIES, NumberStyle::Full);
  EXPECT_EQ(full.rows[0], (std::vector<std::string>{"adjacencies", "5.123456", "0.0123456", "812.4",
                                                    "1.00234", "24.6184", "47"}));
}

TEST(SpacingLine, NamesTheLargestSuggestion) {
  // The arguments after the summaries are the thinning already applied and the run's transitions
  // between samples. With 0 transitions there is nothing to divide the suggestion by, so the note
  // ends before its --thin part.
  EXPECT_EQ(spacingLine(SUMMARIES, 1, 0),
            "note: near-independent samples of every statistic take n_itsBetweenSamples of about "
            "12500 (suggested_its of stuck, the slowest)");
  // As the --thin of a run with 300 transitions between samples: 12500 / 300, rounded up, which
  // would leave stuck about 3.2 x min(1, 625 / 42) effective samples.
  EXPECT_EQ(spacingLine(SUMMARIES, 1, 300),
            "note: near-independent samples of every statistic take n_itsBetweenSamples of about "
            "12500 (suggested_its of stuck, the slowest), or --thin 42 for this run (which would "
            "leave stuck an ESS of about 3, below 400: thin only to save memory, and run longer "
            "for precision)");
  // iat 3: 4 / ln 2 = 5.8 draws, 58 transitions, --thin 6, leaving 5000 x 3 / 6 = 2500.
  const StatisticSummary fast{"fast", {1.0, 0.01, 5000.0, 1.0, 3.0}, NA, NA, 10};
  EXPECT_EQ(spacingLine({fast}, 1, 10),
            "note: near-independent samples of every statistic take n_itsBetweenSamples of about "
            "58 (suggested_its of fast, the slowest), or --thin 6 for this run");
  EXPECT_FALSE(spacingLine({SUMMARIES[1]}, 1, 300).has_value());
}

// After thinning, the same note says whether the kept samples are near-independent; near-
// independent samples are told that their spacing suffices, and nothing else.
TEST(SpacingLine, SaysWhetherTheKeptSamplesAreNearIndependent) {
  // The advised --thin counts the run's samples, not the kept ones: 12500 / 5 = 2500. From every
  // 2nd to every 2500th is a step of 1250 kept samples, which leaves adjacencies 812.4 x 2.46184 /
  // 1250 = 1.599999 and stuck 3.2 x 625 / 1250 = 1.6. The statistic left with the fewest is named,
  // here by a hair, so a small change to either entry can change the name.
  EXPECT_EQ(spacingLine(SUMMARIES, 2, 5),
            "note: the kept samples (every 2nd sample) are not near-independent: stuck has an iat "
            "of 625.0 kept samples; near-independent samples take n_itsBetweenSamples of about "
            "12500 (suggested_its of stuck, the slowest), or --thin 2500 for this run (which "
            "would leave adjacencies an ESS of about 2, below 400: thin only to save memory, and "
            "run longer for precision)");
  // The 10 transitions in the note come from the summary, not from the 3 and 5 passed here, whose
  // product is 15.
  EXPECT_EQ(spacingLine({SUMMARIES[3]}, 3, 5),
            "note: the kept samples (every 3rd sample) are near-independent in every statistic "
            "(the largest iat is 0.20 kept samples, of rare: 1.2 or less within its error): a "
            "spacing of 10 transitions suffices");
  // With a thinning of 1 the note speaks of samples, not kept samples. The constant entry has no
  // iat and does not stop the note from covering every statistic.
  EXPECT_EQ(spacingLine({SUMMARIES[3], SUMMARIES[1]}, 1, 10),
            "note: the samples are near-independent in every statistic (the largest iat is 0.20 "
            "samples, of rare: 1.2 or less within its error): a spacing of 10 transitions "
            "suffices");
  EXPECT_FALSE(spacingLine({SUMMARIES[1]}, 3, 5).has_value());
}

TEST(SuggestedTransitions, IsTheSuggestedSpacingOfTheAutocorrelationTimeInTransitions) {
  const struct {
    const char* label;
    std::optional<double> iat;  // in draws
    std::int64_t transitionsPerDraw;
    std::optional<double> inTransitions, suggested;
  } cases[] = {
      {"correlated draws", 12.5, 100, 1250.0, 2495.0},
      {"thinned draws, 3 x 10 transitions apart", 1.5, 30, 45.0, 75.0},
      {"near-independent draws keep their spacing", 1.01, 10, 10.1, 10.0},
      {"never below one transition", 0.1, 1, 0.1, 1.0},
      {"no autocorrelation time", NA, 10, NA, NA},
      {"no transitions between samples", 3.0, 0, NA, NA},
  };
  for (const auto& c : cases) {
    StatisticSummary summary{"s", {1.0, 0.1, 100.0, 1.0, c.iat}};
    summary.transitionsPerDraw = c.transitionsPerDraw;
    ASSERT_EQ(iatInTransitions(summary).has_value(), c.inTransitions.has_value()) << c.label;
    if (c.inTransitions) {
      EXPECT_NEAR(*iatInTransitions(summary), *c.inTransitions, 1e-9) << c.label;
      EXPECT_EQ(suggestedTransitions(summary), c.suggested) << c.label;
    }
  }
}

TEST(SummaryTable, SetsTheExactValueBesideEachEstimateWhereItIsKnown) {
  // No distance between draws is set, so iat and suggested_its come out as NA although two entries
  // have an iat of 2 draws.
  std::vector<StatisticSummary> summaries = {
      {"adjacencies", {5.123456, 0.0123456, 812.4, 1.00234, 2.0}, 5.1},
      {"bidirected edges", {0.25, 0.05, 900.0, 1.001, 2.0}, 0.3257},
      {"directed edges", {0.0, NA, NA, NA, NA}, 0.0},
  };
  const Table rounded = summaryTable(summaries, NumberStyle::Rounded);
  EXPECT_EQ(rounded.header,
            (std::vector<std::string>{"statistic", "mean", "mcse", "ess_bulk", "rhat", "exact", "z",
                                      "iat", "suggested_its"}));
  // z: (5.123456 - 5.1) / 0.0123456 = 1.9, (0.25 - 0.3257) / 0.05 = -1.514; none without a
  // standard error.
  EXPECT_EQ(rounded.rows,
            (std::vector<std::vector<std::string>>{
                {"adjacencies", "5.123", "0.01235", "812", "1.002", "5.1", "1.90", "NA", "NA"},
                {"bidirected edges", "0.25", "0.05", "900", "1.001", "0.3257", "-1.51", "NA", "NA"},
                {"directed edges", "0", "NA", "NA", "NA", "0", "NA", "NA", "NA"}}));
  const Table full = summaryTable(summaries, NumberStyle::Full);
  EXPECT_EQ(full.rows[1][5], "0.3257");
  EXPECT_EQ(full.rows[1][6], "-1.514");

  // Without exact values, as for graphs on more than six nodes, the two columns are absent.
  for (StatisticSummary& summary : summaries) summary.exact.reset();
  EXPECT_EQ(summaryTable(summaries, NumberStyle::Full).header,
            (std::vector<std::string>{"statistic", "mean", "mcse", "ess_bulk", "rhat", "iat",
                                      "suggested_its"}));
  // The rows must lose the same two cells as the header, from 9 to 7, or values would stand under
  // the wrong names.
  EXPECT_EQ(summaryTable(summaries, NumberStyle::Full).rows[0].size(), 7u);
}

// The first column is padded on the right and the second on the left, with two spaces between
// them. The widest cells have 11 and 5 characters, so each line is 11 + 2 + 5 = 18 long.
TEST(AlignedText, PadsEveryColumnToItsWidestCell) {
  const Table table{{"statistic", "mean"}, {{"a", "1.5"}, {"longer name", "12.25"}}};
  EXPECT_EQ(alignedText(table),
            "statistic     mean\n"
            "a              1.5\n"
            "longer name  12.25\n");
}

TEST(CsvText, JoinsCellsWithCommas) {
  const Table table{{"statistic", "mean"}, {{"a", "1.5"}, {"b c", "NA"}}};
  EXPECT_EQ(csvText(table), "statistic,mean\na,1.5\nb c,NA\n");
}

// Lines follow the order of the entries, and two reasons for one entry share a line. The limits
// themselves pass: an R-hat of 1.01 and an ESS of 400 give no warning. The constant entry has 1000
// hits and no misses, yet it gets its note alone and no warning about too few misses.
TEST(WarningLines, NameEveryStatisticThatHasNotConverged) {
  const std::vector<StatisticSummary> summaries = {
      {"fine", {1.0, 0.01, 4000.0, 1.001, 1.0}},
      {"wide", {1.0, 0.01, 4000.0, 1.02, 1.0}},
      {"few", {1.0, 0.01, 120.4, 1.0, 8.0}},
      {"both", {1.0, 0.01, 12.0, INF, 80.0}},
      {"constant", {1.0, NA, NA, NA, NA}, NA, Hits{1000, 1000}},
      {"at the limits", {1.0, 0.01, 400.0, 1.01, 2.5}},
  };
  EXPECT_EQ(
      warningLines(summaries, 1000),
      (std::vector<std::string>{
          "warning: wide: R-hat 1.020 above 1.01",
          "warning: few: ESS 120 below 400",
          "warning: both: R-hat inf above 1.01, ESS 12 below 400",
          "note: constant: the same value in every sample, so its ESS and R-hat are undefined",
      }));
  // Below 4 samples per chain, one note replaces the lines of all these entries, whatever their
  // diagnostics hold.
  EXPECT_EQ(warningLines(summaries, 3),
            (std::vector<std::string>{
                "note: ESS and R-hat need at least 4 samples per chain, these chains have 3"}));
}

// A chain apart is named once, with every statistic in which it lies apart; a single chain is
// told from APART_CHAIN_NODES nodes on that it cannot show this; the kernel advice names the
// kernel advised at the node count, only where the run's kernel lacks its moves.
TEST(ApartChainLines, NameTheChainAndItsStatisticsAndAdvise) {
  std::vector<StatisticSummary> summaries = {
      {"directed edges", {1.0, 0.01, 7.0, 1.5, 1.0}},
      {"undirected edges", {1.0, 0.01, 4000.0, 1.0, 1.0}},
      {"bidirected edges", {1.0, 0.01, 7.0, 1.6, 1.0}},
  };
  // The last three numbers are the chain's value, that of the other chains and z. The line shows
  // 823.94 as 823.9 and -22.47 as -22.5: four significant digits for the values, one decimal for
  // z.
  summaries[0].apartChain = ApartChain{3, {1, 823.94, 991.1, -22.47}};
  summaries[2].apartChain = ApartChain{3, {1, 187.3, 22.24, 359.2}};
  const std::string named =
      "warning: chain 3 lies apart from the other chains: directed edges 823.9 against 991.1 "
      "(z -22.5), bidirected edges 187.3 against 22.24 (z 359.2); a chain can stay in one region "
      "of the graphs for a whole run: run more chains (such as --chains 16) and compare them";
  const auto advice = [](std::string_view kernel) {
    return ", or use --kernel " + std::string(kernel) +
           ", whose further moves help a chain leave such a region";
  };
  // One node under the limit, so the cases meet the change of advice at the exact count: Local is
  // told to switch on both sides, Mixed from the limit on, Component on neither.
  const std::int32_t below = COMPONENT_KERNEL_NODES - 1;
  const struct {
    Kernel kernel;
    std::int32_t nodes;
    std::string advice;
  } cases[] = {
      {Kernel::Local, below, advice("mixed")},
      {Kernel::Mixed, below, ""},
      {Kernel::Component, below, ""},
      {Kernel::Local, COMPONENT_KERNEL_NODES, advice("component")},
      {Kernel::Mixed, COMPONENT_KERNEL_NODES, advice("component")},
      {Kernel::Component, COMPONENT_KERNEL_NODES, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(kernelName(c.kernel)) + " on " + std::to_string(c.nodes));
    EXPECT_EQ(apartChainLines(summaries, 4, c.nodes, c.kernel),
              (std::vector<std::string>{named + c.advice}));
  }
  summaries[0].apartChain.reset();
  summaries[2].apartChain.reset();
  EXPECT_TRUE(apartChainLines(summaries, 4, 64, Kernel::Local).empty());
  const auto single = apartChainLines(summaries, 1, APART_CHAIN_NODES, Kernel::Local);
  ASSERT_EQ(single.size(), 1u);
  // A search with rfind from position 0 can match at the start alone, so this tests for a prefix.
  EXPECT_EQ(single[0].rfind("note: one chain cannot show whether it stays in one region", 0), 0u);
  EXPECT_NE(single[0].find("--chains 4"), std::string::npos);
  EXPECT_NE(single[0].find(advice(kernelName(advisedKernel(APART_CHAIN_NODES)))),
            std::string::npos);
  EXPECT_TRUE(apartChainLines(summaries, 1, APART_CHAIN_NODES - 1, Kernel::Local).empty());
}

// An indicator's hits and misses, each over the autocorrelation time (at least 1), must come to
// MIN_INDEPENDENT_HITS; the rarer of the two is named.
TEST(WarningLines, NameAnIndicatorWithTooFewIndependentHitsOrMisses) {
  // Cases on both sides of the 10 needed. Of 4000 samples with 3990 hits, the 10 misses are the
  // rarer side and 10 / 2 = 5 falls short; 200 hits at an iat of 25 are worth 8. An iat of 0.5
  // counts as 1, so 10 hits stay 10 and just suffice.
  const struct {
    const char* label;
    Hits hits;
    double iat;
    std::optional<double> independent;
    const char* warning;  // none: no line
  } cases[] = {
      {"one hit in 4000 samples",
       {1, 4000},
       1.0,
       1.0,
       "warning: share: only 1 of 4000 samples have it (worth about 1.0 independent), too few "
       "for its mcse to mean anything (10 needed)"},
      {"misses are the rare side",
       {3990, 4000},
       2.0,
       5.0,
       "warning: share: only 10 of 4000 samples lack it (worth about 5.0 independent), too few "
       "for its mcse to mean anything (10 needed)"},
      {"enough, counted at least once each", {10, 4000}, 0.5, 10.0, nullptr},
      {"many hits but slow mixing",
       {200, 4000},
       25.0,
       8.0,
       "warning: share: only 200 of 4000 samples have it (worth about 8.0 independent), too few "
       "for its mcse to mean anything (10 needed)"},
      {"plenty", {2000, 4000}, 3.0, 2000.0 / 3.0, nullptr},
  };
  for (const auto& c : cases) {
    // An ESS and R-hat that warn of nothing, so that any line is the hits' own.
    const StatisticSummary summary{"share", {0.5, 0.01, 4000.0, 1.0, c.iat}, NA, c.hits};
    ASSERT_TRUE(independentHits(summary).has_value()) << c.label;
    EXPECT_NEAR(*independentHits(summary), *c.independent, 1e-12) << c.label;
    const std::vector<std::string> lines = warningLines({summary}, 1000);
    if (c.warning == nullptr) {
      // The message is put together on failure alone, so front() is not called on an empty vector.
      EXPECT_TRUE(lines.empty()) << c.label << ": " << lines.front();
    } else {
      EXPECT_EQ(lines, std::vector<std::string>{c.warning}) << c.label;
    }
  }
  // A count statistic has no hits to count.
  EXPECT_FALSE(independentHits({"edges", {0.5, 0.01, 4000.0, 1.0, 1.0}}).has_value());
}

}  // namespace
}  // namespace mvrcg

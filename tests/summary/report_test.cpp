#include "summary/report.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace mvrcg {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

const std::vector<StatisticSummary> SUMMARIES = {
    {"adjacencies", {5.123456, 0.0123456, 812.4, 1.00234}},
    {"no bidirected edge", {1.0, std::nullopt, std::nullopt, std::nullopt}},
    {"stuck", {0.5, 0.25, 3.2, INF}},
    {"rare", {1e-05, 9.99e-06, 100000.0, 1.0}},
};

TEST(SummaryTable, RoundsForReadingAndKeepsDigitsForCsv) {
  const Table rounded = summaryTable(SUMMARIES, NumberStyle::Rounded);
  EXPECT_EQ(rounded.header,
            (std::vector<std::string>{"statistic", "mean", "mcse", "ess_bulk", "rhat"}));
  EXPECT_EQ(rounded.rows, (std::vector<std::vector<std::string>>{
                              {"adjacencies", "5.123", "0.01235", "812", "1.002"},
                              {"no bidirected edge", "1", "NA", "NA", "NA"},
                              {"stuck", "0.5", "0.25", "3", "inf"},
                              {"rare", "1e-05", "9.99e-06", "100000", "1.000"}}));
  const Table full = summaryTable(SUMMARIES, NumberStyle::Full);
  EXPECT_EQ(full.rows[0],
            (std::vector<std::string>{"adjacencies", "5.123456", "0.0123456", "812.4", "1.00234"}));
}

TEST(SummaryTable, SetsTheExactValueBesideEachEstimateWhereItIsKnown) {
  std::vector<StatisticSummary> summaries = {
      {"adjacencies", {5.123456, 0.0123456, 812.4, 1.00234}, 5.1},
      {"bidirected edges", {0.25, 0.05, 900.0, 1.001}, 0.3257},
      {"directed edges", {0.0, std::nullopt, std::nullopt, std::nullopt}, 0.0},
  };
  const Table rounded = summaryTable(summaries, NumberStyle::Rounded);
  EXPECT_EQ(rounded.header, (std::vector<std::string>{"statistic", "mean", "mcse", "ess_bulk",
                                                      "rhat", "exact", "z"}));
  // z: (5.123456 - 5.1) / 0.0123456 = 1.9, (0.25 - 0.3257) / 0.05 = -1.514; none without a
  // standard error.
  EXPECT_EQ(rounded.rows,
            (std::vector<std::vector<std::string>>{
                {"adjacencies", "5.123", "0.01235", "812", "1.002", "5.1", "1.90"},
                {"bidirected edges", "0.25", "0.05", "900", "1.001", "0.3257", "-1.51"},
                {"directed edges", "0", "NA", "NA", "NA", "0", "NA"}}));
  const Table full = summaryTable(summaries, NumberStyle::Full);
  EXPECT_EQ(full.rows[1][5], "0.3257");
  EXPECT_EQ(full.rows[1][6], "-1.514");

  // Without exact values, as for graphs on more than six nodes, the two columns are absent.
  for (StatisticSummary& summary : summaries) summary.exact.reset();
  EXPECT_EQ(summaryTable(summaries, NumberStyle::Full).header,
            (std::vector<std::string>{"statistic", "mean", "mcse", "ess_bulk", "rhat"}));
  EXPECT_EQ(summaryTable(summaries, NumberStyle::Full).rows[0].size(), 5u);
}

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

TEST(WarningLines, NameEveryStatisticThatHasNotConverged) {
  const std::vector<StatisticSummary> summaries = {
      {"fine", {1.0, 0.01, 4000.0, 1.001}},
      {"wide", {1.0, 0.01, 4000.0, 1.02}},
      {"few", {1.0, 0.01, 120.4, 1.0}},
      {"both", {1.0, 0.01, 12.0, INF}},
      {"constant", {1.0, std::nullopt, std::nullopt, std::nullopt}},
      {"at the limits", {1.0, 0.01, 400.0, 1.01}},
  };
  EXPECT_EQ(
      warningLines(summaries, 1000),
      (std::vector<std::string>{
          "warning: wide: R-hat 1.020 above 1.01",
          "warning: few: ESS 120 below 400",
          "warning: both: R-hat inf above 1.01, ESS 12 below 400",
          "note: constant: the same value in every sample, so its ESS and R-hat are undefined",
      }));
  EXPECT_EQ(warningLines(summaries, 3),
            (std::vector<std::string>{
                "note: ESS and R-hat need at least 4 samples per chain, these chains have 3"}));
}

}  // namespace
}  // namespace mvrcg

#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "summary/diagnostics.hpp"

namespace mvrcg {

struct StatisticSummary {
  std::string name;
  Diagnostics diagnostics;
};

// Rows of text cells under a header row; the summary's columns are chosen in one place,
// summaryTable, and both output forms take whatever columns it gives.
struct Table {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

// For reading (four significant digits, fewer for ESS and R-hat) or for further work (ten).
enum class NumberStyle { Rounded, Full };

// One row per statistic: statistic, mean, mcse, ess_bulk, rhat. An undefined value is "NA",
// an infinite R-hat "inf".
Table summaryTable(const std::vector<StatisticSummary>& summaries, NumberStyle style);

// The first column left-aligned, the others right-aligned, two blanks between columns.
std::string alignedText(const Table& table);

// Comma-separated, a header line first. No cell holds a comma or a quote.
std::string csvText(const Table& table);

inline constexpr double RHAT_LIMIT = 1.01;
inline constexpr double ESS_LIMIT = 400.0;

// A "warning: " line for each statistic whose R-hat is above RHAT_LIMIT or whose ESS is below
// ESS_LIMIT, and a "note: " line for each statistic whose ESS and R-hat are undefined.
std::vector<std::string> warningLines(const std::vector<StatisticSummary>& summaries,
                                      std::size_t samplesPerChain);

}  // namespace mvrcg

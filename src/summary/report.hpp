#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "summary/diagnostics.hpp"

namespace mvrcg {

struct StatisticSummary {
  std::string name;
  Diagnostics diagnostics;
  std::optional<double> exact = std::nullopt;  // what the mean estimates, where it is known
};

// How many Monte Carlo standard errors the mean lies above the exact value (below when
// negative); none without an exact value or a standard error.
std::optional<double> standardErrorsFromExact(const StatisticSummary& summary);

// Rows of text cells under a header row; the summary's columns are chosen in one place,
// summaryTable, and both output forms take whatever columns it gives.
struct Table {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

// For reading (four significant digits, fewer for ESS and R-hat) or for further work (ten).
enum class NumberStyle { Rounded, Full };

// A number in a printf format; "NA" for none, "inf" for infinity.
std::string formatted(std::optional<double> value, const char* format);

// One row per statistic: statistic, mean, mcse, ess_bulk, rhat, and where the statistics have
// exact values, exact and z (standardErrorsFromExact). An undefined value is "NA", an infinite
// R-hat "inf".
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

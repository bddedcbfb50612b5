#pragma once

#include <optional>
#include <string>
#include <vector>

#include "summary/exact_values.hpp"
#include "summary/report.hpp"
#include "summary/sample_set.hpp"
#include "summary/trace_plot.hpp"

namespace mvrcg {

// What the report page shows besides the chains' own samples.
struct ReportPage {
  std::string heading;  // the summary's first line: "Summary of 4 chains, ..."
  TraceTitle title;
  std::vector<StatisticSummary> summaries;  // in the order of STATISTIC_NAMES
  std::optional<ExactValues> exact;
  std::vector<std::string> notes;  // the warning and note lines under the table
};

// One self-contained HTML page (no scripts, and no styles, fonts or pictures from outside;
// the pictures are inline SVG): the summary table, with each R-hat above RHAT_LIMIT, each ESS
// below ESS_LIMIT and each indicator too rare for its mcse marked (class "flag" on the cell,
// the problems named in the row's data-flags), the warning and note lines; the last kept sample
// of each chain drawn as a graph (graphSvg), in a figure of class "graph" with data-chain and
// data-sample, its edge counts under it and its edges listed there, folded away where long; and
// for every statistic a section (class "statistic", data-statistic its name) with its exact
// value where known, the trace plot with the histogram of all chains (traceSvg) and the running
// mean with its band (runningMeanSvg), or, for a statistic of one value in every kept sample
// of every chain, one line (a p of class "constant", data-statistic its name) with that value.
std::string htmlReport(const ReportPage& page, const std::vector<ChainStatistics>& chains);

}  // namespace mvrcg

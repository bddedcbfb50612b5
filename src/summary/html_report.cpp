/*
 * Builds the whole summary page as one string: a table with problem cells marked, the notes,
 * links, a drawing of each chain's last graph, and then one part per statistic. Table and
 * navigation link to those parts through anchors made from the statistic's name, so the same name
 * has to reach each of them. Summaries are matched to table rows and to the values of Statistic by
 * position alone. The page needs at least one chain with at least one sample, and takes the length
 * of the first series as that of all the chains.
 */
#include "summary/html_report.hpp"

#include <algorithm>

#include "graph/edge_counts.hpp"
#include "graph/edge_list.hpp"
#include "graph/graph_svg.hpp"

namespace mvrcg {

namespace {

// Edge lists up to this long are shown under their drawing; longer ones fold away.
constexpr std::int32_t OPEN_EDGE_LIST = 24;

// Goes into the page's head as it stands, so the page needs no stylesheet beside it. The class
// names here must match those written below: "flag" and "mark" by the table, "warning" by the
// notes, "constant" by the statistics without plots.
constexpr const char* STYLE = R"(
body { font-family: "DejaVu Sans", Arial, sans-serif; margin: 24px; color: #222222;
       max-width: 1140px; }
h1 { font-size: 22px; } h2 { font-size: 18px; margin-top: 32px; }
table { border-collapse: collapse; font-size: 14px; }
th, td { padding: 4px 10px; border-bottom: 1px solid #dddddd; text-align: right; }
th:first-child, td:first-child { text-align: left; }
td.flag { background: #fde2d4; color: #a33a00; font-weight: bold; }
.mark { color: #d55e00; }
li.warning { color: #a33a00; }
nav a { margin-right: 14px; }
.drawings { display: flex; flex-wrap: wrap; gap: 12px; }
figure.graph { margin: 0; border: 1px solid #dddddd; width: min-content; }
figcaption { font-size: 12px; padding: 4px 8px; overflow-wrap: anywhere; }
figcaption summary { cursor: pointer; }
p.edge-list { margin: 4px 0 0 0; }
p.constant { margin: 24px 0 0 0; }
svg { display: block; }
)";

// Makes the anchor for a statistic, used both as link target and as id, so the two agree only
// while both come from here. Only spaces are replaced: "a b" gives "statistic-a-b".
std::string slugOf(const std::string& name) {
  std::string slug = "statistic-" + name;
  std::replace(slug.begin(), slug.end(), ' ', '-');
  return slug;
}

// What is wrong with a statistic's row, by the limits of the warning lines, as one class word
// per problem: "rhat", "ess", "rare", "apart" (a chain whose mean lies apart from the others').
std::vector<std::string> flagsOf(const StatisticSummary& summary) {
  std::vector<std::string> flags;
  const Diagnostics& d = summary.diagnostics;
  // A diagnostic without a value raises no flag, and neither does one exactly at its limit, since
  // both comparisons are strict.
  if (d.rhat && *d.rhat > RHAT_LIMIT) flags.push_back("rhat");
  if (d.essBulk && *d.essBulk < ESS_LIMIT) flags.push_back("ess");
  if (const auto independent = independentHits(summary);
      independent && *independent < MIN_INDEPENDENT_HITS)
    flags.push_back("rare");
  if (summary.apartChain) flags.push_back("apart");
  return flags;
}

std::string summaryTableHtml(const ReportPage& page, std::size_t samplesPerChain) {
  // Row r of the table is read together with page.summaries[r] below, so the rows must keep the
  // order of the summaries.
  const Table table = summaryTable(page.summaries, NumberStyle::Rounded);
  // Which flag marks which column.
  const auto flagOfColumn = [&](const std::string& column) -> std::string {
    // The words must be those of flagsOf, or the cell stays unmarked. "rare" marks both the mean
    // and its error; "apart" belongs to no column and shows only in the row's data-flags.
    if (column == "rhat") return "rhat";
    if (column == "ess_bulk") return "ess";
    if (column == "mean" || column == "mcse") return "rare";
    return "";
  };
  std::string html = "<table class=\"summary\">\n<tr>";
  for (const std::string& column : table.header) html += "<th>" + column + "</th>";
  html += "</tr>\n";
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    // Too few samples per chain for the diagnostics: the note says so, nothing is flagged.
    const std::vector<std::string> flags = samplesPerChain < MIN_DRAWS_PER_CHAIN
                                               ? std::vector<std::string>()
                                               : flagsOf(page.summaries[r]);
    std::string flagText;
    // Joined by single spaces, so that a row with two problems carries "rhat ess".
    for (const std::string& flag : flags) flagText += (flagText.empty() ? "" : " ") + flag;
    html += "<tr data-statistic=\"" + escapedMarkup(page.summaries[r].name) + "\" data-flags=\"" +
            flagText + "\">";
    for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
      const std::string flag = flagOfColumn(table.header[c]);
      const bool marked =
          !flag.empty() && std::find(flags.begin(), flags.end(), flag) != flags.end();
      const std::string cell = escapedMarkup(table.rows[r][c]);
      // The first column holds the statistic's name and links to its part of the page; it is never
      // marked, whatever the flags.
      if (c == 0) {
        html += "<td><a href=\"#" + slugOf(table.rows[r][c]) + "\">" + cell + "</a></td>";
      } else if (marked) {
        html +=
            "<td class=\"flag " + flag + "\">" + cell + " <span class=\"mark\">&#9888;</span></td>";
      } else {
        html += "<td>" + cell + "</td>";
      }
    }
    html += "</tr>\n";
  }
  return html + "</table>\n";
}

// Returns plain text, which the callers escape before it enters the page.
std::string exactText(const ReportPage& page, Statistic statistic) {
  if (!page.exact)
    return "Exact value: not known on " + std::to_string(page.title.nVars) +
           " nodes (it is for up to " + std::to_string(MAX_EXACT_NODES) + ").";
  // The fraction is given beside its decimal value: a mean of 3/2 reads "3/2 = 1.5", and a whole
  // mean of 2 reads "2 = 2".
  const Fraction mean = exactMean(*page.exact, statistic);
  return "Exact value: " + fractionText(mean) + " = " + formatted(mean.value(), "%.10g") +
         ", the uniform mean over all " + std::to_string(page.exact->essentialGraphs) +
         " essential graphs on " + std::to_string(page.title.nVars) + " nodes.";
}

// Under a drawing, its edge counts, and its edges in the one-line form of the edge list to
// unfold; unfolded where short.
std::string edgeListHtml(const GraphMatrix& graph) {
  // A graph with a single directed edge reads "1 edge: 1 directed, 0 undirected, 0 bidirected".
  const EdgeCounts counts = edgeCounts(graph);
  const std::string summary =
      std::to_string(counts.adjacencies) + (counts.adjacencies == 1 ? " edge: " : " edges: ") +
      std::to_string(counts.directed) + " directed, " + std::to_string(counts.undirected) +
      " undirected, " + std::to_string(counts.bidirected) + " bidirected";
  // The limit is inclusive: 24 edges are shown open, 25 start folded.
  return "<details" + std::string(counts.adjacencies <= OPEN_EDGE_LIST ? " open" : "") +
         "><summary>" + summary + "</summary><p class=\"edge-list\">" +
         escapedMarkup(edgesOf(graph)) + "</p></details>";
}

// The one value of a statistic that takes no other in any kept sample of any chain.
std::optional<double> constantValue(const std::vector<ChainStatistics>& chains,
                                    Statistic statistic) {
  // Every chain is held against the first value of the first one, so two chains that stay at 3 and
  // at 4 are not constant together and still get their plots. The comparison is exact, without a
  // tolerance.
  const double first = chains.front().series[statistic].front();
  for (const ChainStatistics& chain : chains)
    for (double value : chain.series[statistic])
      if (value != first) return std::nullopt;
  return first;
}

}  // namespace

std::string htmlReport(const ReportPage& page, const std::vector<ChainStatistics>& chains) {
  // Read from one series only; the number of the last sample and the count of kept samples below
  // both rest on it.
  const std::size_t samplesPerChain = chains.front().series.front().size();
  const std::string title = "mvrcg-summary: " + traceTitleText(page.title);
  std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n";
  html += "<title>" + escapedMarkup(title) + "</title>\n<style>" + STYLE + "</style>\n</head>\n";
  html += "<body>\n<h1>" + escapedMarkup(title) + "</h1>\n<p class=\"heading\">" +
          escapedMarkup(page.heading) + "</p>\n";
  html += summaryTableHtml(page, samplesPerChain);
  if (!page.notes.empty()) {
    // A note counts as a warning only when "warning: " stands at its very start; the same words
    // further on leave it a plain note.
    html += "<ul class=\"notes\">\n";
    for (const std::string& note : page.notes)
      html += "<li class=\"" + std::string(note.rfind("warning: ", 0) == 0 ? "warning" : "note") +
              "\">" + escapedMarkup(note) + "</li>\n";
    html += "</ul>\n";
  }
  // Links every statistic, also one that gets no plots, because its one-line paragraph carries the
  // same id.
  html += "<nav><a href=\"#last-samples\">last samples</a>";
  for (const StatisticSummary& summary : page.summaries)
    html += "<a href=\"#" + slugOf(summary.name) + "\">" + escapedMarkup(summary.name) + "</a>";
  html += "</nav>\n";

  // Positions among the kept samples start at 0, so with 100 per chain the selection is asked for
  // the number of position 99. One number serves the captions of all chains.
  const std::int64_t lastSample =
      page.title.selection.sampleNumber(static_cast<std::int64_t>(samplesPerChain) - 1);
  html +=
      "<section class=\"graphs\" id=\"last-samples\">\n<h2>Last sample of each chain</h2>\n"
      "<div class=\"drawings\">\n";
  for (const ChainStatistics& chain : chains) {
    const std::string caption =
        "chain " + std::to_string(chain.chainId) + ", sample " + std::to_string(lastSample);
    // The drawing and the edge list are markup already and go in unescaped; edgeListHtml has
    // escaped the edges itself.
    html += "<figure class=\"graph\" data-chain=\"" + std::to_string(chain.chainId) +
            "\" data-sample=\"" + std::to_string(lastSample) + "\">\n" +
            graphSvg(chain.lastGraph, caption) + "<figcaption>" + edgeListHtml(chain.lastGraph) +
            "</figcaption>\n</figure>\n";
  }
  html += "</div>\n</section>\n";
  for (std::size_t s = 0; s < page.summaries.size(); ++s) {
    const auto statistic = static_cast<Statistic>(s);
    const StatisticSummary& summary = page.summaries[s];
    // Shared by the one-line form and the full section, so that links find the statistic in
    // either.
    const std::string anchor = " id=\"" + slugOf(summary.name) + "\" data-statistic=\"" +
                               escapedMarkup(summary.name) + "\"";
    // A statistic that never changed has nothing to plot: one line says so.
    if (const std::optional<double> value = constantValue(chains, statistic)) {
      // Counted over all chains: 4 chains of 250 samples give 1000. The singular is needed only
      // for one chain with one sample.
      const std::size_t samples = samplesPerChain * chains.size();
      html += "<p class=\"constant\"" + anchor + "><strong>" + escapedMarkup(summary.name) +
              "</strong>: " + formatted(*value, "%g") + " in every one of the " +
              std::to_string(samples) + " kept sample" + (samples == 1 ? "" : "s") +
              ", so nothing to plot. " + escapedMarkup(exactText(page, statistic)) + "</p>\n";
      continue;
    }
    html += "<section class=\"statistic\"" + anchor + ">\n<h2>" + escapedMarkup(summary.name) +
            "</h2>\n";
    html += "<p class=\"exact\">" + escapedMarkup(exactText(page, statistic)) + "</p>\n";
    // Both plots take all chains together, and their SVG is put straight into the page.
    html += traceSvg(chains, statistic, page.title);
    html += runningMeanSvg(chains, statistic, page.title, summary.exact);
    html += "</section>\n";
  }

  return html + "</body>\n</html>\n";
}

}  // namespace mvrcg

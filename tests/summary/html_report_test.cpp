/*
 * Builds small report pages by hand, has htmlReport turn them into HTML and searches the text for
 * what a reader should find. The helpers supply the two inputs: the page with its summaries, which
 * are given numbers and not computed from the samples, and the chains with their series and last
 * graphs. A test starts from input without problems, changes the few values it is about and counts
 * or looks up the markup that follows. The markup is matched literally, down to attribute order
 * and line breaks, so a change to the page's layout has to be repeated here.
 */
#include "summary/html_report.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "graph/edge_counts.hpp"
#include "graph/graph_svg.hpp"
#include "support/graph_builder.hpp"
#include "support/markup.hpp"

namespace mvrcg {
namespace {

using testing::isBalanced;
using testing::occurrences;

// Fills the optional fields of a summary that has no value for them.
constexpr std::nullopt_t NA = std::nullopt;

// Chains of 40 samples of every statistic, each ending in the given graph.
std::vector<ChainStatistics> chainsEndingIn(const std::vector<std::string>& lastGraphs) {
  std::vector<ChainStatistics> chains;
  for (std::size_t c = 0; c < lastGraphs.size(); ++c) {
    ChainStatistics& chain = chains.emplace_back();
    // Ids start at 4, so that a report giving a chain's place in the list instead of its id is
    // noticed.
    chain.chainId = static_cast<std::int32_t>(4 + c);
    // A fixed pattern of ones and zeros, shifted by statistic and chain: the first series starts
    // 1, 0, 0, 0, 1. Every series holds both values, which matters because a statistic that never
    // changes gets no section of its own.
    for (std::size_t s = 0; s < STATISTIC_COUNT; ++s)
      for (std::size_t k = 0; k < 40; ++k)
        chain.series[s].push_back((k * 7 + k / 3 + s * 5 + c) % 4 < 2 ? 1.0 : 0.0);
    chain.lastGraph = testing::graphOf(5, lastGraphs[c]);
  }
  return chains;
}

ReportPage pageOf(std::vector<StatisticSummary> summaries) {
  ReportPage page;
  // The heading is plain text and does not follow the chains a test passes, of which there may be
  // one or three.
  page.heading = "Summary of 2 chains, 40 samples per chain, graphs on 5 nodes";
  page.title = {5, 10, 2, 42u, {}};
  page.summaries = std::move(summaries);
  return page;
}

// A summary of every statistic without a problem, ESS 1000 and R-hat 1.001.
std::vector<StatisticSummary> soundSummaries() {
  std::vector<StatisticSummary> summaries;
  for (std::size_t s = 0; s < STATISTIC_COUNT; ++s) {
    summaries.push_back({statisticRow(s).name, {0.5, 0.01, 1000.0, 1.001, 1.5}, NA, NA, 10});
    if (isIndicator(static_cast<Statistic>(s))) summaries.back().hits = Hits{40, 80};
  }
  return summaries;
}

// The row of the statistic's table line, from <tr to </tr>.
std::string rowOf(const std::string& html, const std::string& statistic) {
  // A statistic without a row makes find return npos, and substr then throws std::out_of_range, so
  // the test fails instead of searching an empty row.
  const std::size_t at = html.find("<tr data-statistic=\"" + statistic + "\"");
  return html.substr(at, html.find("</tr>", at) - at);
}

TEST(HtmlReport, IsOneSelfContainedPageWithEveryStatistic) {
  const std::string html = htmlReport(pageOf(soundSummaries()), chainsEndingIn({"0->1, 2-3", ""}));
  // Searching backwards from position 0 can only match at the very start, so this says that the
  // page begins with the doctype.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_TRUE(isBalanced(html));
  // Nothing is fetched or run: no scripts, links, frames, outside pictures, fonts or imports.
  for (const char* outside :
       {"<script", "<link", "<iframe", "<img", "src=", "url(", "@import", "@font-face", "https:"})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  // The only address is the SVG namespace's name.
  EXPECT_EQ(occurrences(html, "http:"), occurrences(html, "xmlns=\"http://www.w3.org/2000/svg\""));
  for (const StatisticRow& row : STATISTICS) {
    const char* name = row.name;
    EXPECT_EQ(occurrences(html, "<tr data-statistic=\"" + std::string(name) + "\""), 1u) << name;
    EXPECT_EQ(occurrences(html, "data-statistic=\"" + std::string(name) + "\">\n<h2>"), 1u);
  }
  EXPECT_EQ(occurrences(html, "<section class=\"statistic\" id=\"statistic-"), STATISTIC_COUNT);
  // Per statistic a trace with its histogram and a running mean with its band.
  EXPECT_EQ(occurrences(html, "Histogram, all chains"), STATISTIC_COUNT);
  EXPECT_EQ(occurrences(html, "class=\"mcse-band\""), STATISTIC_COUNT);
  // The class name is left open at its end so that it matches a flag of any kind.
  EXPECT_EQ(occurrences(html, "class=\"flag"), 0u);
  EXPECT_NE(html.find("Exact value: not known on 5 nodes"), std::string::npos);
}

TEST(HtmlReport, MarksEachProblemOfTheWarningLines) {
  std::vector<StatisticSummary> summaries = soundSummaries();
  summaries[STAT_DIRECTED].diagnostics.rhat = 1.2;
  summaries[STAT_ADJACENCIES].diagnostics.essBulk = 120.0;
  summaries[STAT_NO_BIDIRECTED].hits = Hits{3, 80};  // 3 / 1.5 = 2 independent hits
  summaries[STAT_BIDIRECTED].apartChain = ApartChain{0, {0, 3.0, 1.0, 8.0}};
  const std::vector<ChainStatistics> chains = chainsEndingIn({"0->1"});
  ReportPage page = pageOf(summaries);
  page.notes = warningLines(summaries, 40);
  page.notes.push_back("note: a <note> & more");
  const std::string html = htmlReport(page, chains);
  // The flags stand on the table row, the class on the cell at fault. A null cell means that no
  // cell of the row is marked: a chain apart from the others shows only in the row's flags.
  const struct {
    Statistic statistic;
    const char* flags;
    const char* cell;  // the marked cell's class
  } cases[] = {{STAT_DIRECTED, "rhat", "flag rhat\">1.200 "},
               {STAT_ADJACENCIES, "ess", "flag ess\">120 "},
               {STAT_NO_BIDIRECTED, "rare", "flag rare\">0.5 "},
               {STAT_BIDIRECTED, "apart", nullptr},
               {STAT_UNDIRECTED, "", nullptr}};
  for (const auto& c : cases) {
    const std::string row = rowOf(html, statisticRow(c.statistic).name);
    EXPECT_NE(row.find("data-flags=\"" + std::string(c.flags) + "\""), std::string::npos) << row;
    if (c.cell) {
      EXPECT_NE(row.find(c.cell), std::string::npos) << row;
    } else {
      EXPECT_EQ(row.find("class=\"flag"), std::string::npos) << row;
    }
  }
  // The rare indicator's mean and mcse both carry the mark.
  EXPECT_EQ(occurrences(rowOf(html, "no bidirected edge"), "class=\"flag rare\""), 2u);
  EXPECT_EQ(occurrences(html, "<li class=\"warning\">"), 3u);
  EXPECT_NE(html.find("<li class=\"note\">note: a &lt;note&gt; &amp; more</li>"),
            std::string::npos);
  // Chains too short for the diagnostics mark nothing: their note tells why.
  std::vector<ChainStatistics> shortChains = chainsEndingIn({"0->1"});
  // The page still holds the summaries with their problems; three samples per chain are enough to
  // keep the marks away.
  for (auto& series : shortChains[0].series) series.resize(3);
  EXPECT_EQ(occurrences(htmlReport(page, shortChains), "class=\"flag"), 0u);
}

TEST(HtmlReport, DrawsTheLastSampleOfEachChainWithItsEdges) {
  const std::vector<std::string> graphs = {"0->1, 1<->2, 2-3, 4<-3", "", "0<->1, 0<->2, 3-4"};
  const std::vector<ChainStatistics> chains = chainsEndingIn(graphs);
  ReportPage page = pageOf(soundSummaries());
  page.title.selection = {10, 3};  // kept samples 10, 13, ..., 127
  const std::string html = htmlReport(page, chains);
  EXPECT_TRUE(isBalanced(html));
  const std::regex figure("<figure class=\"graph\" data-chain=\"(\\d+)\" data-sample=\"(\\d+)\">");
  std::size_t c = 0;
  // Figures are expected in the order of the chains. The check inside the loop stops at a figure
  // too many, before chains is read past its end, and the count after the loop finds one too few.
  for (std::sregex_iterator it(html.begin(), html.end(), figure), end; it != end; ++it, ++c) {
    ASSERT_LT(c, chains.size());
    EXPECT_EQ(std::stoi((*it)[1]), chains[c].chainId);
    EXPECT_EQ(std::stoi((*it)[2]), 10 + 39 * 3);
    // Cuts out this figure alone, so that the edges of another chain's drawing are not counted
    // with it. The first graph has two directed edges, one undirected and one bidirected.
    const std::size_t from = static_cast<std::size_t>(it->position());
    const std::string drawing = html.substr(from, html.find("</figure>", from) - from);
    const EdgeCounts counts = edgeCounts(chains[c].lastGraph);
    EXPECT_EQ(occurrences(drawing, "class=\"edge directed\""), counts.directed);
    EXPECT_EQ(occurrences(drawing, "class=\"edge undirected\""), counts.undirected);
    EXPECT_EQ(occurrences(drawing, "class=\"edge bidirected\""), counts.bidirected);
    // Under the drawing its counts, and its edges unfolded, as they are few.
    EXPECT_NE(drawing.find("<figcaption><details open><summary>" +
                           std::to_string(counts.adjacencies) + " edge"),
              std::string::npos);
    // The list is compared in its escaped form because arrows such as 1<->2 hold characters that
    // are special in HTML.
    EXPECT_NE(drawing.find("<p class=\"edge-list\">" + escapedMarkup(edgesOf(chains[c].lastGraph)) +
                           "</p></details></figcaption>"),
              std::string::npos);
    EXPECT_NE(drawing.find(">chain " + std::to_string(chains[c].chainId) + ", sample 127</text>"),
              std::string::npos);
  }
  EXPECT_EQ(c, chains.size());
}

TEST(HtmlReport, FoldsALongEdgeListAndCountsItsKinds) {
  std::vector<ChainStatistics> chains = chainsEndingIn({""});
  GraphMatrix graph(30);
  // Gives 155 edges of mixed kinds: all from node 0 are bidirected, while from node 1 the edge to
  // 5 is undirected and the one to 2 directed.
  for (std::int32_t a = 0; a < 30; ++a)
    for (std::int32_t b = a + 1; b < 30; b += 3)
      setEdge(graph, a, b, a % 7 == 0 ? EDGE_BIDIRECTED : b % 5 == 0 ? EDGE_UNDIRECTED : EDGE_FROM);
  chains[0].lastGraph = graph;
  const EdgeCounts counts = edgeCounts(graph);
  const std::string html = htmlReport(pageOf(soundSummaries()), chains);
  // The details element has no open attribute here, unlike that of the short lists, so the edges
  // stay folded under their counts.
  EXPECT_NE(html.find("<figcaption><details><summary>" + std::to_string(counts.adjacencies) +
                      " edges: " + std::to_string(counts.directed) + " directed, " +
                      std::to_string(counts.undirected) + " undirected, " +
                      std::to_string(counts.bidirected) + " bidirected</summary>"),
            std::string::npos);
  EXPECT_NE(html.find(escapedMarkup(edgesOf(graph)) + "</p></details>"), std::string::npos);
  // The product is positive only if every kind occurs, which keeps the summary line from being
  // tested with a count of zero.
  EXPECT_GT(counts.bidirected * counts.undirected * counts.directed, 0);
}

// A statistic of one value in every sample of every chain gets one line, no pictures; one
// that differs in a single sample of one chain keeps its section.
TEST(HtmlReport, SaysInOneLineThatAStatisticNeverChanged) {
  std::vector<ChainStatistics> chains = chainsEndingIn({"0-1", "2-3"});
  for (auto& chain : chains) {
    chain.series[STAT_NO_DIRECTED_NO_BIDIRECTED].assign(40, 0.0);
    chain.series[STAT_BIDIRECTED].assign(40, 2.0);
  }
  // One sample out of 80 is enough to make the statistic a changing one, so only the other loses
  // its section.
  chains[1].series[STAT_BIDIRECTED][39] = 3.0;
  const std::string html = htmlReport(pageOf(soundSummaries()), chains);
  EXPECT_TRUE(isBalanced(html));
  const std::string name = statisticRow(STAT_NO_DIRECTED_NO_BIDIRECTED).name;
  const std::string line =
      "<p class=\"constant\" id=\"statistic-no-directed-and-no-bidirected-edge\" "
      "data-statistic=\"" +
      name + "\"><strong>" + name + "</strong>: 0 in every one of the 80 kept samples";
  EXPECT_NE(html.find(line), std::string::npos);
  EXPECT_EQ(occurrences(html, "<section class=\"statistic\""), STATISTIC_COUNT - 1);
  EXPECT_EQ(occurrences(html, "Histogram, all chains"), STATISTIC_COUNT - 1);
  EXPECT_EQ(occurrences(html, "class=\"constant\""), 1u);
  // The table's link to it finds one place to lead to.
  EXPECT_EQ(occurrences(html, "id=\"statistic-no-directed-and-no-bidirected-edge\""), 1u);
}

TEST(HtmlReport, GivesTheExactValueAsAFraction) {
  std::vector<StatisticSummary> summaries = soundSummaries();
  ExactValues exact;
  exact.essentialGraphs = 224;
  // The totals are in the order of the statistics. The first gives 282 / 224 = 141/112, about
  // 1.2589, the value looked for below.
  exact.totals = {282, 432, 60, 774, 185, 61};
  for (std::size_t s = 0; s < STATISTIC_COUNT; ++s)
    summaries[s].exact = exactMean(exact, static_cast<Statistic>(s)).value();
  ReportPage page = pageOf(summaries);
  // The node count in the sentence on the exact value comes from the title: the heading still
  // speaks of 5 nodes.
  page.title.nVars = 4;
  page.exact = exact;
  const std::string html = htmlReport(page, chainsEndingIn({"0-1"}));
  EXPECT_NE(html.find("Exact value: 141/112 = 1.258928571, the uniform mean over all 224 "
                      "essential graphs on 4 nodes."),
            std::string::npos);
  EXPECT_EQ(occurrences(html, "class=\"exact\""), 2 * STATISTIC_COUNT);  // the text, the line
  EXPECT_EQ(occurrences(html, "<th>exact</th>"), 1u);
}

}  // namespace
}  // namespace mvrcg

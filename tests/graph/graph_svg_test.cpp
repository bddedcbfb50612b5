/*
 * Checks the drawing of a graph by reading the SVG text back with searches and regular
 * expressions. expectEdgesOf compares the number, kind, ends and arrowheads of the drawn edges
 * with the matrix, and is run on graphs from a chain and on random ones. Further tests cover the
 * node circle, the legend, very small graphs and caption escaping. They rely on the class names
 * and data attributes, so a change to that markup must be made here too.
 */
#include "graph/graph_svg.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>

#include "graph/edge_counts.hpp"
#include "support/graph_builder.hpp"
#include "support/markup.hpp"
#include "support/random_graphs.hpp"

namespace mvrcg {
namespace {

using testing::isBalanced;
using testing::occurrences;

// The part of the drawing that holds the graph's own edges (not the legend's samples).
std::string edgesPart(const std::string& svg) {
  // The edges group has to come before the nodes group. The second argument of substr is a length,
  // hence the subtraction. The nodes tag is searched without its closing bracket, so it may carry
  // more attributes.
  const std::size_t first = svg.find("<g class=\"edges\">");
  return svg.substr(first, svg.find("<g class=\"nodes\"") - first);
}

// The (data-a, data-b) of every edge of this kind, in the order drawn.
std::vector<std::pair<int, int>> endsOf(const std::string& svg, const std::string& kind) {
  // The quote before "edge" keeps out the legend, whose class begins with legend-edge, and the
  // space after it keeps "directed" from matching inside "undirected".
  const std::regex edge("class=\"edge " + kind + "\" data-a=\"(\\d+)\" data-b=\"(\\d+)\"");
  std::vector<std::pair<int, int>> ends;
  for (std::sregex_iterator it(svg.begin(), svg.end(), edge), end; it != end; ++it)
    ends.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
  return ends;
}

// Every edge is drawn once as its own kind, with its arrowheads, between the right nodes; the
// legend adds none.
void expectEdgesOf(const GraphMatrix& graph) {
  SCOPED_TRACE(edgesOf(graph));
  const std::string svg = graphSvg(graph);
  const EdgeCounts counts = edgeCounts(graph);
  ASSERT_TRUE(isBalanced(svg));
  EXPECT_EQ(occurrences(svg, "class=\"edge directed\""), counts.directed);
  EXPECT_EQ(occurrences(svg, "class=\"edge undirected\""), counts.undirected);
  EXPECT_EQ(occurrences(svg, "class=\"edge bidirected\""), counts.bidirected);
  // This prefix matches an edge of any kind, so an extra edge drawn under a fourth class name
  // would break the count.
  EXPECT_EQ(occurrences(svg, "class=\"edge "), counts.adjacencies);
  // Only the edges part is searched, because the legend draws arrowheads of its own. For 0->1,
  // 1<->2 the sum is 1 + 2 * 1 = 3.
  EXPECT_EQ(occurrences(edgesPart(svg), "class=\"arrowhead\""),
            counts.directed + 2 * counts.bidirected);
  // The counts above fix how many edges there are; these loops check that the ones drawn join the
  // right nodes. For a directed edge data-a is the tail, whichever node has the lower index.
  for (const auto& [tail, head] : endsOf(svg, "directed"))
    EXPECT_EQ(graph.at(tail, head), EDGE_TO) << tail << "->" << head;
  for (const char* kind : {"undirected", "bidirected"})
    for (const auto& [a, b] : endsOf(svg, kind)) {
      EXPECT_LT(a, b);
      EXPECT_EQ(graph.at(a, b),
                std::string(kind) == "undirected" ? EDGE_UNDIRECTED : EDGE_BIDIRECTED);
    }
  EXPECT_EQ(occurrences(svg, "class=\"node\""), static_cast<std::size_t>(graph.nodes()));
}

TEST(GraphSvg, DrawsEveryEdgeOfTheChainsGraphsAsItsKind) {
  for (const GraphMatrix& graph : testing::chainStates(8, 21, 60, 25)) expectEdgesOf(graph);
}

TEST(GraphSvg, DrawsEveryCodeOfDenseGraphs) {
  CRandSource random(5);
  for (double density : {0.0, 0.3, 1.0})
    expectEdgesOf(testing::randomGraph(9, density, testing::EDGE_CODES, random));
}

TEST(GraphSvg, DirectedEdgesRunFromTailToHeadWhicheverCellHoldsThem) {
  const GraphMatrix graph = testing::graphOf(4, "0->1, 2<-3, 1<->2, 0-3");
  const std::string svg = graphSvg(graph);
  const std::vector<std::pair<int, int>> directed = endsOf(svg, "directed");
  // A set is used because the order in which the two directed edges are drawn does not matter. The
  // edge written 2<-3 must come back as tail 3, head 2.
  EXPECT_EQ(std::set(directed.begin(), directed.end()),
            (std::set<std::pair<int, int>>{{0, 1}, {3, 2}}));
  EXPECT_EQ(endsOf(svg, "bidirected"), (std::vector<std::pair<int, int>>{{1, 2}}));
  EXPECT_EQ(endsOf(svg, "undirected"), (std::vector<std::pair<int, int>>{{0, 3}}));
}

TEST(GraphSvg, PutsTheNodesOnACircleInOrder) {
  const GraphMatrix graph = testing::graphOf(7, "0-1");
  const std::string svg = graphSvg(graph);
  // The pattern has no minus sign, so a circle with a negative coordinate would not be read and
  // the check for seven centres would fail.
  const std::regex circle("data-node=\"(\\d+)\"><circle cx=\"([0-9.]+)\" cy=\"([0-9.]+)\"");
  std::vector<std::pair<double, double>> centres;
  for (std::sregex_iterator it(svg.begin(), svg.end(), circle), end; it != end; ++it) {
    // The number of centres read so far is the index expected next, so nodes must appear in the
    // order 0, 1, 2 and so on.
    EXPECT_EQ(std::stoul((*it)[1]), centres.size());
    centres.emplace_back(std::stod((*it)[2]), std::stod((*it)[3]));
  }
  ASSERT_EQ(centres.size(), 7u);
  // The mean of evenly spaced points on a circle is its centre, so the test needs no knowledge of
  // the drawing's layout.
  double meanX = 0.0;
  double meanY = 0.0;
  for (const auto& [x, y] : centres) {
    meanX += x / 7.0;
    meanY += y / 7.0;
  }
  const double radius = std::hypot(centres[0].first - meanX, centres[0].second - meanY);
  EXPECT_GT(radius, 50.0);
  for (std::size_t v = 0; v < centres.size(); ++v) {
    EXPECT_NEAR(std::hypot(centres[v].first - meanX, centres[v].second - meanY), radius, 0.2);
    // Clockwise from the top: every step turns the same way by the same angle.
    const auto& [x1, y1] = centres[v];
    // The modulo closes the circle: the step after node 6 leads back to node 0.
    const auto& [x2, y2] = centres[(v + 1) % 7];
    // atan2 of the cross and the dot product gives the signed angle between the two radii. The y
    // axis of SVG points down, so a positive angle is clockwise on the screen; seven equal steps
    // make it about 0.898 each.
    const double turn = std::atan2((x1 - meanX) * (y2 - meanY) - (y1 - meanY) * (x2 - meanX),
                                   (x1 - meanX) * (x2 - meanX) + (y1 - meanY) * (y2 - meanY));
    EXPECT_NEAR(turn, 2.0 * M_PI / 7.0, 0.01);
  }
  EXPECT_LT(centres[0].second, meanY - radius + 0.2);  // node 0 on top
}

TEST(GraphSvg, LegendShowsEachKindWithoutCountingAsAnEdge) {
  const std::string svg = graphSvg(testing::graphOf(3, ""));
  EXPECT_EQ(occurrences(svg, "class=\"edge "), 0u);
  for (const char* kind : {"directed", "undirected", "bidirected"})
    EXPECT_EQ(occurrences(svg, "class=\"legend-edge " + std::string(kind) + "\""), 1u) << kind;
  EXPECT_EQ(occurrences(svg, "class=\"arrowhead\""), 3u);  // one for ->, two for <->
}

TEST(GraphSvg, DrawsGraphsOfNoneAndOneNodeAndReadsByItsOwnCount) {
  for (std::int32_t n : {0, 1}) {
    const std::string svg = graphSvg(GraphMatrix(n));
    EXPECT_TRUE(isBalanced(svg));
    EXPECT_EQ(occurrences(svg, "class=\"node\""), static_cast<std::size_t>(n));
  }
  // Both edges end at node 4, the highest index, so a drawing that stopped at a smaller count
  // would lose them.
  const GraphMatrix five = testing::graphOf(5, "0->4, 3<->4");
  EXPECT_EQ(occurrences(graphSvg(five), "class=\"edge "), 2u);
}

TEST(GraphSvg, EscapesTheCaption) {
  const std::string svg = graphSvg(GraphMatrix(2), "chain <0> & \"last\"");
  // Including the bracket before the caption and the closing tag after it pins the whole text, so
  // characters escaped twice would not match.
  EXPECT_NE(svg.find(">chain &lt;0&gt; &amp; &quot;last&quot;</text>"), std::string::npos);
  EXPECT_TRUE(isBalanced(svg));
  EXPECT_EQ(escapedMarkup("a'b"), "a&#39;b");
}

}  // namespace
}  // namespace mvrcg

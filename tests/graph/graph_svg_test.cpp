#include "graph/graph_svg.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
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

// Every edge is drawn once as its own kind, between the right nodes, on a circle with its
// arrowheads and in a matrix as its two cells; the legend adds none.
void expectEdgesOf(const GraphMatrix& graph) {
  SCOPED_TRACE(edgesOf(graph));
  const std::string svg = graphSvg(graph);
  const EdgeCounts counts = edgeCounts(graph);
  ASSERT_TRUE(isBalanced(svg));
  EXPECT_EQ(occurrences(svg, "class=\"edge directed\""), counts.directed);
  EXPECT_EQ(occurrences(svg, "class=\"edge undirected\""), counts.undirected);
  EXPECT_EQ(occurrences(svg, "class=\"edge bidirected\""), counts.bidirected);
  EXPECT_EQ(occurrences(svg, "class=\"edge "), counts.adjacencies);
  if (graph.nodes() <= MAX_CIRCLE_NODES) {
    EXPECT_EQ(occurrences(edgesPart(svg), "class=\"arrowhead\""),
              counts.directed + 2 * counts.bidirected);
  } else {
    EXPECT_EQ(occurrences(svg, "class=\"arrowhead\""), 0u);
    EXPECT_EQ(occurrences(svg, "class=\"cell\""), 2u * counts.adjacencies);
  }
  for (const auto& [tail, head] : endsOf(svg, "directed"))
    EXPECT_EQ(graph.at(tail, head), EDGE_TO) << tail << "->" << head;
  for (const char* kind : {"undirected", "bidirected"})
    for (const auto& [a, b] : endsOf(svg, kind)) {
      EXPECT_LT(a, b);
      EXPECT_EQ(graph.at(a, b),
                std::string(kind) == "undirected" ? EDGE_UNDIRECTED : EDGE_BIDIRECTED);
    }
  EXPECT_EQ(occurrences(svg, "class=\"node\""),
            graph.nodes() <= MAX_CIRCLE_NODES ? static_cast<std::size_t>(graph.nodes()) : 0u);
}

TEST(GraphSvg, DrawsEveryEdgeOfTheChainsGraphsAsItsKind) {
  for (const GraphMatrix& graph : testing::chainStates(8, 21, 60, 25)) expectEdgesOf(graph);
}

TEST(GraphSvg, DrawsEveryCodeOfDenseGraphs) {
  CRandSource random(5);
  for (std::int32_t n : {9, MAX_CIRCLE_NODES, MAX_CIRCLE_NODES + 1, 80})
    for (double density : {0.0, 0.3, 1.0})
      expectEdgesOf(testing::randomGraph(n, density, testing::EDGE_CODES, random));
}

TEST(GraphSvg, DrawsUpToThirtyNodesOnACircleAndMoreAsAMatrix) {
  const struct {
    std::int32_t n;
    const char* view;
  } cases[] = {{0, "circle"},  {1, "circle"},  {6, "circle"},
               {30, "circle"}, {31, "matrix"}, {200, "matrix"}};
  for (const auto& c : cases) {
    const std::string svg = graphSvg(GraphMatrix(c.n));
    EXPECT_NE(svg.find("data-view=\"" + std::string(c.view) + "\""), std::string::npos) << c.n;
    EXPECT_TRUE(isBalanced(svg)) << c.n;
  }
}

// The attribute `name` of the root element, as a number.
double rootNumber(const std::string& svg, const std::string& name) {
  const std::size_t at = svg.find(" " + name + "=\"") + name.size() + 3;
  return std::stod(svg.substr(at, svg.find('"', at) - at));
}

// The centres and the radius of the node circles of a circle view.
struct NodeCircles {
  std::vector<std::pair<double, double>> centres;
  double radius = 0.0;
};

NodeCircles nodeCirclesOf(const std::string& svg) {
  const std::regex circle("<circle cx=\"([0-9.]+)\" cy=\"([0-9.]+)\" r=\"([0-9.]+)\"");
  NodeCircles nodes;
  for (std::sregex_iterator it(svg.begin(), svg.end(), circle), end; it != end; ++it) {
    nodes.centres.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    nodes.radius = std::stod((*it)[3]);
  }
  return nodes;
}

// A larger graph gets a larger canvas, so that its nodes keep their size and stay apart, and
// its labels their size.
TEST(GraphSvg, GrowsTheCircleWithTheNodes) {
  double lastWidth = 0.0;
  double lastRadius = 0.0;
  for (std::int32_t n : {6, 12, 20, 30}) {
    SCOPED_TRACE(n);
    const std::string svg = graphSvg(GraphMatrix(n));
    const NodeCircles nodes = nodeCirclesOf(svg);
    ASSERT_EQ(nodes.centres.size(), static_cast<std::size_t>(n));
    EXPECT_GE(rootNumber(svg, "width"), lastWidth);
    EXPECT_GE(nodes.radius, lastRadius);
    EXPECT_GE(nodes.radius, 12.0);
    const double gap = std::hypot(nodes.centres[0].first - nodes.centres[1].first,
                                  nodes.centres[0].second - nodes.centres[1].second);
    EXPECT_GE(gap, 4.0 * nodes.radius);
    const std::regex font("<g class=\"nodes\" font-size=\"([0-9.]+)\"");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(svg, match, font));
    EXPECT_GE(std::stod(match[1]), 12.0);
    lastWidth = rootNumber(svg, "width");
    lastRadius = nodes.radius;
  }
  EXPECT_GT(lastWidth, 1.5 * rootNumber(graphSvg(GraphMatrix(6)), "width"));
}

// A matrix from the chain's graphs: in the order of matrixOrder every directed edge runs from an
// earlier node to a later one, and every chain component lies in one run.
TEST(MatrixOrder, PutsParentsBeforeChildrenAndKeepsComponentsTogether) {
  for (const GraphMatrix& graph : testing::chainStates(40, 3, 12, 400)) {
    const std::vector<std::int32_t> order = matrixOrder(graph);
    std::vector<std::int32_t> position(40, -1);
    for (std::size_t p = 0; p < order.size(); ++p) position[order[p]] = static_cast<int>(p);
    ASSERT_EQ(order.size(), 40u);
    ASSERT_EQ(std::count(position.begin(), position.end(), -1), 0);  // a permutation
    for (std::int32_t a = 0; a < 40; ++a)
      for (std::int32_t b = 0; b < 40; ++b) {
        if (graph[a][b] == EDGE_TO) {
          EXPECT_LT(position[a], position[b]) << a << "->" << b;
        }
      }
    // The components, found by a search over undirected and bidirected edges: each fills a
    // run of places as long as it has nodes.
    std::vector<std::int32_t> component(40, -1);
    for (std::int32_t start = 0; start < 40; ++start) {
      if (component[start] >= 0) continue;
      std::vector<std::int32_t> stack = {start};
      component[start] = start;
      std::int32_t low = 40;
      std::int32_t high = -1;
      std::int32_t size = 0;
      while (!stack.empty()) {
        const std::int32_t v = stack.back();
        stack.pop_back();
        low = std::min(low, position[v]);
        high = std::max(high, position[v]);
        ++size;
        for (std::int32_t w = 0; w < 40; ++w)
          if (component[w] < 0 &&
              (graph[v][w] == EDGE_UNDIRECTED || graph[v][w] == EDGE_BIDIRECTED)) {
            component[w] = start;
            stack.push_back(w);
          }
      }
      EXPECT_EQ(high - low + 1, size) << "the component of " << start;
    }
  }
  // Any matrix, directed cycles too, gives a permutation.
  CRandSource random(11);
  for (double density : {0.2, 1.0}) {
    std::vector<std::int32_t> order =
        matrixOrder(testing::randomGraph(35, density, testing::EDGE_CODES, random));
    std::sort(order.begin(), order.end());
    std::vector<std::int32_t> all(35);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(order, all);
  }
  EXPECT_EQ(matrixOrder(testing::graphOf(4, "3->0, 0-1")), (std::vector<std::int32_t>{2, 3, 0, 1}));
}

// Each edge of the matrix view colours the cell of its tail's row and its head's column and
// the mirrored one, in the order of matrixOrder, and names its pair in a tooltip.
TEST(GraphSvg, PlacesTheMatrixCellsOfEachEdgeAtItsNodes) {
  GraphMatrix graph(40);
  setEdge(graph, 5, 2, EDGE_TO);
  setEdge(graph, 7, 9, EDGE_UNDIRECTED);
  setEdge(graph, 30, 11, EDGE_BIDIRECTED);
  const std::string svg = graphSvg(graph, "chain 0");
  const std::vector<std::int32_t> order = matrixOrder(graph);
  std::vector<double> position(40);
  for (std::size_t p = 0; p < order.size(); ++p) position[order[p]] = static_cast<double>(p);
  const std::regex edge(
      "<g class=\"edge (\\w+)\" data-a=\"(\\d+)\" data-b=\"(\\d+)\"><title>([^<]+)</title>"
      "<rect class=\"cell\" x=\"([0-9.]+)\" y=\"([0-9.]+)\" width=\"([0-9.]+)\"[^>]*/>"
      "<rect class=\"cell\" x=\"([0-9.]+)\" y=\"([0-9.]+)\"");
  std::set<std::string> titles;
  std::size_t edges = 0;
  for (std::sregex_iterator it(svg.begin(), svg.end(), edge), end; it != end; ++it, ++edges) {
    const std::int32_t tail = std::stoi((*it)[2]);
    const std::int32_t head = std::stoi((*it)[3]);
    titles.insert((*it)[4]);
    const double cell = std::stod((*it)[7]);
    // Cell (tail, head) and cell (head, tail), one cell apart per place in the order.
    EXPECT_NEAR(std::stod((*it)[5]) - std::stod((*it)[8]), (position[head] - position[tail]) * cell,
                0.2);
    EXPECT_NEAR(std::stod((*it)[6]) - std::stod((*it)[9]), (position[tail] - position[head]) * cell,
                0.2);
  }
  EXPECT_EQ(edges, 3u);
  EXPECT_EQ(titles, (std::set<std::string>{"5-&gt;2", "7-9", "11&lt;-&gt;30"}));
  // The two components of two nodes are outlined; the legend names the counts.
  EXPECT_EQ(occurrences(svg, "class=\"component\""), 2u);
  EXPECT_NE(svg.find(">directed 1: row \u2192 column</text>"), std::string::npos);
  EXPECT_NE(svg.find(">bidirected 1</text>"), std::string::npos);
  EXPECT_NE(svg.find(">chain 0</text>"), std::string::npos);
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
  const std::string matrix = graphSvg(GraphMatrix(40));
  EXPECT_EQ(occurrences(matrix, "class=\"edge "), 0u);
  EXPECT_EQ(occurrences(matrix, "class=\"legend-edge "), 4u);  // -> and <- cells of directed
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

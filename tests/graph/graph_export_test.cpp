/*
 * Checks the two text exports of a graph, ggm's CSV matrix and the DOT drawing. The CSV is parsed
 * back into a GraphMatrix by an independent reader and compared with the graph it came from, and
 * one small graph pins the literal text of each format. Both exports are also run on the one-word
 * mask form through GraphView, which must give the same text as the matrix.
 */
#include "graph/graph_export.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "graph/mask_graph.hpp"
#include "support/graph_builder.hpp"

namespace mvrcg {
namespace {

using testing::graphOf;

// The graph of ggm's CSV, read as R reads it: the header and row names checked, cell [a][b]
// an arrow a -> b for 1 (with 0 at [b][a]), a line for 10 and an arc for 100 at both cells.
GraphMatrix graphOfGgm(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  std::vector<std::vector<int>> rows;
  for (std::int32_t a = 0; std::getline(in, line); ++a) {
    std::istringstream cells(line);
    std::string cell;
    // The first field is the row's name; the cells follow it.
    std::getline(cells, cell, ',');
    EXPECT_EQ(cell, "V" + std::to_string(a));
    rows.emplace_back();
    while (std::getline(cells, cell, ',')) rows.back().push_back(std::stoi(cell));
  }
  const auto n = static_cast<std::int32_t>(rows.size());
  std::string header;
  for (std::int32_t a = 0; a < n; ++a) header += ",V" + std::to_string(a);
  // The expected header depends on the number of rows, known only now, so the text is read a
  // second time for its first line.
  std::istringstream again(text);
  std::getline(again, line);
  EXPECT_EQ(line, header);
  GraphMatrix graph(n);
  for (std::int32_t a = 0; a < n; ++a)
    for (std::int32_t b = a + 1; b < n; ++b) {
      // A pair is judged by its two mirrored cells together. A mix such as 1 and 1, or 10 and 0,
      // fits no kind and becomes -9, which fails the test and leaves the pair unset.
      const int ab = rows[a][b];
      const int ba = rows[b][a];
      const std::int32_t code = ab == 1 && ba == 0       ? EDGE_TO
                                : ab == 0 && ba == 1     ? EDGE_FROM
                                : ab == 10 && ba == 10   ? EDGE_UNDIRECTED
                                : ab == 100 && ba == 100 ? EDGE_BIDIRECTED
                                : ab == 0 && ba == 0     ? EDGE_NONE
                                                         : -9;
      EXPECT_NE(code, -9) << "cells [" << a << "][" << b << "] " << ab << " and " << ba;
      if (code != -9) setEdge(graph, a, b, code);
    }
  return graph;
}

const struct {
  const char* label;
  std::int32_t n;
  const char* edges;
} GRAPHS[] = {
    {"no nodes", 0, ""},
    {"no edges", 3, ""},
    {"each kind of edge", 4, "0->1, 2->1, 1<->3, 0-3"},
    {"a directed edge from the higher node", 2, "0<-1"},
    {"a complete graph of every kind", 5,
     "0->1, 0-2, 0<->3, 0<-4, 1-2, 1<-3, 1<->4, 2->3, 2-4, 3<->4"},
};

TEST(GgmText, ReadsBackAsTheGraphInEitherForm) {
  for (const auto& c : GRAPHS) {
    const GraphMatrix graph = graphOf(c.n, c.edges);
    EXPECT_EQ(graphOfGgm(ggmText(graph)), graph) << c.label;
    EXPECT_EQ(ggmText(GraphView(maskGraphOf<1>(graph))), ggmText(graph)) << c.label;
  }
}

// 0->1 puts 1 in row V0 and 0 in row V1, while the line's 10 and the arc's 100 stand in both
// mirrored cells.
TEST(GgmText, HoldsGgmsCodes) {
  EXPECT_EQ(ggmText(graphOf(3, "0->1, 1<->2, 0-2")),
            ",V0,V1,V2\n"
            "V0,0,1,10\n"
            "V1,0,0,100\n"
            "V2,10,100,0\n");
}

// Edges are listed by lower node, then higher, whatever their direction: 2->1 belongs to the pair
// 1, 2, so it comes after 0-3 and before 1<->3, though it is written from its tail.
TEST(DotText, DrawsEachEdgeOnceWithTheArrowheadsOfItsKind) {
  EXPECT_EQ(dotText(graphOf(4, "0->1, 2->1, 1<->3, 0-3")),
            "digraph sample {\n  0;\n  1;\n  2;\n  3;\n"
            "  0 -> 1;\n  0 -> 3 [dir=none];\n  2 -> 1;\n  1 -> 3 [dir=both];\n}\n");
  for (const auto& c : GRAPHS) {
    const GraphMatrix graph = graphOf(c.n, c.edges);
    EXPECT_EQ(dotText(GraphView(maskGraphOf<1>(graph))), dotText(graph)) << c.label;
  }
}

}  // namespace
}  // namespace mvrcg

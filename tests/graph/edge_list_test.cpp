/*
 * Checks the text form of a graph in both directions: edgesOf writes a pair from its lower node,
 * so 4<-3 comes out as 3->4, and graphOf must rebuild the same graph from that text.
 */
#include "graph/edge_list.hpp"

#include <gtest/gtest.h>

#include "support/graph_builder.hpp"

namespace mvrcg {
namespace {

TEST(EdgeList, WritesEachPairOnceFromItsLowerNode) {
  const struct {
    std::int32_t n;
    const char* edges;
    const char* written;
  } cases[] = {
      {0, "", "(no edges)"},
      {3, "", "(no edges)"},
      {3, "2-0", "0-2"},
      {4, "3->1, 0<->2, 1->0", "0<-1, 0<->2, 1<-3"},
      {5, "0->1, 1<->2, 2-3, 4<-3", "0->1, 1<->2, 2-3, 3->4"},
  };
  for (const auto& c : cases) {
    const GraphMatrix graph = testing::graphOf(c.n, c.edges);
    EXPECT_EQ(edgesOf(graph), c.written) << c.edges;
    // The std::string makes this a comparison of characters, not of pointers.
    EXPECT_EQ(testing::graphOf(c.n, c.written == std::string("(no edges)") ? "" : c.written), graph)
        << c.edges;
  }
}

}  // namespace
}  // namespace mvrcg

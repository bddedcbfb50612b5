/*
 * Checks that essentialGraphOf turns a graph into the essential graph of its equivalence class. A
 * table pins down single effects, such as which arrowheads are kept or dropped, and a count over
 * all chain graphs of three and four nodes compares the results with classes enumerated
 * separately. The helper addArrowheadAt is tested on each edge code.
 */
#include "essential/essential_graph.hpp"

#include <gtest/gtest.h>

#include <map>

#include "enumeration/equivalence_classes.hpp"
#include "support/graph_builder.hpp"
#include "support/graph_enumeration.hpp"

namespace mvrcg {
namespace {

using testing::edgesOf;
using testing::graphOf;

struct EssentialCase {
  const char* label;
  std::int32_t n;
  const char* input;
  const char* essential;
};

// In "bidirected path", 0 and 1 are the middles of unshielded colliders, so their arrowheads stay,
// while those at the ends 2 and 3 go. In "rule A", no collider has its middle at 3, but 3->2 would
// form a new one with 0->2, so 2->3 stays directed.
const EssentialCase ESSENTIAL_CASES[] = {
    {"no nodes", 0, "", ""},
    {"one node", 1, "", ""},
    {"no edges", 3, "", ""},
    {"one directed edge", 2, "0->1", "0-1"},
    {"one bidirected edge", 2, "0<->1", "0-1"},
    {"one undirected edge", 2, "0-1", "0-1"},
    {"unshielded collider", 3, "0->2, 1->2", "0->2, 1->2"},
    {"bidirected collider drops the far arrowheads", 3, "0<->2, 2<->1", "0->2, 1->2"},
    {"directed path", 3, "0->1, 1->2", "0-1, 1-2"},
    {"shielded collider", 3, "0->2, 1->2, 0->1", "0-2, 1-2, 0-1"},
    {"bidirected edge between two collider middles", 4, "2->0, 0<->1, 3->1", "2->0, 0<->1, 3->1"},
    {"bidirected path", 4, "2<->0, 0<->1, 1<->3", "2->0, 0<->1, 3->1"},
    {"undirected input edge forms no collider", 3, "0-2, 1->2", "0-2, 1-2"},
    {"rule A", 4, "0->2, 1->2, 2->3", "0->2, 1->2, 2->3"},
    {"rules A and B", 4, "0->2, 1->2, 2->3, 0->3", "0->2, 1->2, 2->3, 0->3"},
    {"rule C", 4, "3->0, 3->1, 3->2, 0->2, 1->2", "0->2, 1->2, 3->2, 3-0, 3-1"},
};

TEST(EssentialGraphOf, BuildsTheTableOfCases) {
  for (const auto& c : ESSENTIAL_CASES) {
    const GraphMatrix input = graphOf(c.n, c.input);
    const GraphMatrix first = essentialGraphOf(input);
    // Both sides pass through edgesOf, so the order in which a table row lists its edges does not
    // matter.
    EXPECT_EQ(edgesOf(first), edgesOf(graphOf(c.n, c.essential))) << c.label;
    EXPECT_EQ(input, graphOf(c.n, c.input)) << c.label << ": input changed";
    EXPECT_EQ(essentialGraphOf(input), first) << c.label << ": second call differs";
  }
}

TEST(AddArrowheadAt, ChangesOnlyEdgesWithATailThere) {
  const struct {
    const char* before;
    const char* after;
  } cases[] = {{"0-1", "0<-1"}, {"0->1", "0<->1"}, {"0<-1", "0<-1"}, {"0<->1", "0<->1"}, {"", ""}};
  for (const auto& c : cases) {
    GraphMatrix graph = graphOf(2, c.before);
    // The arrowhead goes to node 0, the first one named, and the mark at node 1 must survive: 0->1
    // becomes 0<->1.
    addArrowheadAt(graph, 0, 1);
    EXPECT_EQ(edgesOf(graph), edgesOf(graphOf(2, c.after))) << c.before;
  }
}

// Counted over every MVR chain graph on n nodes, the rebuilt essential graphs must give each
// class found from the definitions exactly its members: every chain graph is rebuilt into the
// essential graph of its own class.
TEST(EssentialGraphOf, BuildsTheEssentialGraphOfTheClassOfEveryChainGraph) {
  for (const std::int32_t n : {3, 4}) {
    std::map<enumeration::GraphIndex, std::uint64_t> rebuilt;
    testing::forEachChainGraph(n, [&](const GraphMatrix& graph) {
      ++rebuilt[enumeration::indexOf(essentialGraphOf(graph))];
    });
    std::map<enumeration::GraphIndex, std::uint64_t> members;
    for (const auto& c : enumeration::equivalenceClasses(n, 1))
      members[c.essentialGraph] = c.memberCount;
    // Comparing whole maps also fails on a graph that only one side lists, not just on a wrong
    // count.
    EXPECT_EQ(rebuilt, members) << n << " nodes";
  }
}

}  // namespace
}  // namespace mvrcg

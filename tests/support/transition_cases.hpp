/*
 * Holds a table of scripted transitions and the loop that checks a transition function against it.
 * For each case the loop builds the live graph from text, feeds the listed draws through
 * ScriptedRandom, and compares the decision, the resulting graph and the number of draws used. The
 * function under test is a template parameter, so several forms of the transition can be held to
 * the same table.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "chain/transition.hpp"
#include "support/graph_builder.hpp"
#include "support/scripted_random.hpp"

namespace mvrcg::testing {

// Transitions with every draw given: the live graph before, the scripted draws, and what the
// transition must decide and leave. Shared by the tests of every form of the transition.
struct TransitionCase {
  const char* label;
  std::int32_t n;
  const char* live;
  std::vector<std::int32_t> draws;  // x, y (and redraws), operator, then operators 6 and 7's
  bool accepted;
  // A rejected case repeats its live graph here, because a rejection must leave the graph as it
  // was.
  const char* after;
};

// The draws are spelled out to the last one. In the case where y is drawn again, 1, 1, 1, 0 sets x
// = 1, discards two draws of y and takes y = 0. The arrowhead case with one neighbour lists
// nothing after the operator, so it must be rejected before any further draw.
inline const TransitionCase TRANSITION_CASES[] = {
    {"add undirected on the empty graph", 3, "", {0, 1, OP_ADD_UNDIRECTED}, true, "0-1"},
    {"a lone directed edge is not essential", 3, "", {0, 1, OP_ADD_DIRECTED}, false, ""},
    {"a lone bidirected edge is not essential", 3, "", {2, 1, OP_ADD_BIDIRECTED}, false, ""},
    {"remove undirected on the empty graph", 3, "", {0, 1, OP_REMOVE_UNDIRECTED}, false, ""},
    {"remove directed on the empty graph", 3, "", {0, 1, OP_REMOVE_DIRECTED}, false, ""},
    {"remove bidirected on the empty graph", 3, "", {0, 1, OP_REMOVE_BIDIRECTED}, false, ""},
    {"add arrowheads on the empty graph", 3, "", {0, 1, OP_ADD_ARROWHEADS}, false, ""},
    {"remove arrowheads on the empty graph", 3, "", {0, 1, OP_REMOVE_ARROWHEADS}, false, ""},
    {"y is drawn again while it equals x", 2, "", {1, 1, 1, 0, OP_ADD_UNDIRECTED}, true, "0-1"},
    {"add on an existing edge", 3, "0-1", {1, 0, OP_ADD_BIDIRECTED}, false, "0-1"},
    {"remove undirected seen from y", 2, "0-1", {1, 0, OP_REMOVE_UNDIRECTED}, true, ""},
    {"remove directed named from its tail",
     4,
     "0->2, 1->2, 2->3",
     {2, 3, OP_REMOVE_DIRECTED},
     true,
     "0->2, 1->2"},
    {"remove directed named from its head",
     4,
     "0->2, 1->2, 2->3",
     {3, 2, OP_REMOVE_DIRECTED},
     false,
     "0->2, 1->2, 2->3"},
    {"remove bidirected named one way",
     6,
     "0->2, 1->2, 3->4, 5->4, 2<->4",
     {4, 2, OP_REMOVE_BIDIRECTED},
     true,
     "0->2, 1->2, 3->4, 5->4"},
    {"remove bidirected named the other way",
     6,
     "0->2, 1->2, 3->4, 5->4, 2<->4",
     {2, 4, OP_REMOVE_BIDIRECTED},
     true,
     "0->2, 1->2, 3->4, 5->4"},
    {"arrowheads at a node with one neighbour", 3, "0-1", {0, 1, OP_ADD_ARROWHEADS}, false, "0-1"},
    {"add arrowheads rejected at the second drawn edge",
     3,
     "0->1, 0<->2",
     {0, 1, OP_ADD_ARROWHEADS, 1, 0, 0},
     false,
     "0->1, 0<->2"},
    {"add arrowheads on x -> z and x - w",
     4,
     "0-1, 1->2, 3->2",
     {1, 0, OP_ADD_ARROWHEADS, 1, 1, 0},
     true,
     "0->1, 1<->2, 3->2"},
    {"remove arrowheads from every edge of x",
     4,
     "0->1, 1<->2, 3->2",
     {1, 3, OP_REMOVE_ARROWHEADS, 1, 0, 0},
     true,
     "0-1, 1->2, 3->2"},
    {"remove arrowheads rejected on a tail",
     4,
     "0-1, 1->2, 3->2",
     {1, 2, OP_REMOVE_ARROWHEADS, 0, 0},
     false,
     "0-1, 1->2, 3->2"},
};

// Runs every case through `transition(live, random)`, a form of the transition.
template <typename Transition>
void expectEveryTransitionCase(Transition transition) {
  for (const TransitionCase& c : TRANSITION_CASES) {
    GraphMatrix live = graphOf(c.n, c.live);
    ScriptedRandom random(c.draws);
    EXPECT_EQ(transition(live, random), c.accepted) << c.label;
    // Both sides pass through edgesOf, so the order in which a case writes its edges does not
    // matter and a failure prints readable lists.
    EXPECT_EQ(edgesOf(live), edgesOf(graphOf(c.n, c.after))) << c.label;
    // ScriptedRandom throws on one draw too many and this finds draws left over; together they pin
    // the exact number.
    EXPECT_EQ(random.used(), c.draws.size()) << c.label << ": draws";
  }
}

}  // namespace mvrcg::testing

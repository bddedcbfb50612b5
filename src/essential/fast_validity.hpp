#pragma once

#include "graph/mask_graph.hpp"

namespace mvrcg {

// The cycle test, the essential graph construction and the validity test over the mask form of
// a graph (nodeCount <= MASK_GRAPH_MAX_NODES). Each gives exactly the result of the matrix
// routine of the same name on matrixOf(graph); they are the chain's hot path, and the matrix
// routines are what they are tested against.

bool hasSemidirectedCycle(const MaskGraph& graph);

MaskGraph essentialGraphOf(const MaskGraph& graph);

// True when none of the rules A, B and C, applied to `graph` itself at one of `nodes`, would add
// an arrowhead. The construction of an essential graph ends only after an iteration in which
// no rule adds anything, so a graph equal to its own essential graph passes at every node.
bool rulesAddNothingAt(const MaskGraph& graph, NodeMask nodes);

// Whether orientGreedily reaches the end on a copy of `graph` rather than a dead end.
bool orientsGreedily(const MaskGraph& graph);

bool isEssentialGraph(const MaskGraph& candidate);

// How a candidate was made from the chain's live graph, which equals its own essential graph
// and has no semi-directed cycle: only the pairs centre - b, for the nodes b of `partners`,
// were changed.
struct LocalChange {
  std::int32_t centre;
  NodeMask partners;
  bool onlyRemovesEdges;  // every changed pair lost its edge
};

// isEssentialGraph(candidate), found faster from what the live graph is known to be.
bool isEssentialGraph(const MaskGraph& candidate, const LocalChange& change);

}  // namespace mvrcg

#pragma once

#include <cstdint>
#include <vector>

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

// How the essential graph of a graph equal to its own essential graph (the chain's live graph)
// is built: the arrowheads of the collider step, and every change that the propagation makes,
// in order, up to the one that completes the graph. For a candidate that differs from the live
// graph in a few pairs, the construction follows the trace wherever the two agree.
struct EssentialGraphTrace {
  // At the turn of `node` in the sweep numbered `sweep`: rule A or C oriented node -> each of
  // `heads` (x negative), or rule B put an arrowhead at x on the edge to the node of `heads`.
  struct Event {
    NodeMask heads;
    std::int32_t sweep;
    std::int8_t node;
    std::int8_t x;

    bool operator==(const Event&) const = default;
  };

  NodeMasks colliderHeadAt{};    // the collider step's arrowheads, as in MaskGraph
  NodeMasks colliderHeadAway{};
  std::int32_t arrowheads = 0;          // in the graph
  std::int32_t colliderArrowheads = 0;  // of them, those that the collider step puts in
  std::vector<Event> events;            // by sweep, then node
  std::vector<NodeMask> changedNodes;   // for each sweep, the nodes of its events

  bool operator==(const EssentialGraphTrace&) const = default;
};

// The trace of a graph equal to its own essential graph.
EssentialGraphTrace essentialGraphTraceOf(const MaskGraph& graph);

// How a candidate was made from the chain's live graph, which equals its own essential graph
// and has no semi-directed cycle: only pairs centre - b were changed, for the nodes b of
// `partners`.
struct LocalChange {
  explicit LocalChange(std::int32_t changedCentre) : centre(changedCentre) {}

  // Cell [centre][b] went from `before` to `after`.
  void add(std::int32_t b, std::int32_t before, std::int32_t after);

  std::int32_t centre;
  NodeMask partners = 0;
  bool onlyRemovesEdges = true;        // every changed pair lost its edge
  bool onlyArrowheadsAtCentre = true;  // the adjacencies and the arrowheads at the partners stayed
  std::int32_t arrowheadsGained = 0;   // arrowheads of the candidate less those of the live graph
};

// isEssentialGraph(candidate), found faster from what the live graph is known to be and from
// its trace. `candidateTrace` receives the candidate's trace, complete when the result is true.
bool isEssentialGraph(const MaskGraph& candidate, const LocalChange& change,
                      const EssentialGraphTrace& liveTrace, EssentialGraphTrace& candidateTrace);

}  // namespace mvrcg

#pragma once

// What the stages of the mask-form validity test work on and hand to each other: the live
// graph's trace, the change that made a candidate, and each stage's scratch. The test's entry
// points (fast_validity.hpp), its stages (fast_validity_stages.hpp) and its rule engine
// (fast_rules.hpp) share them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graph/mask_graph.hpp"

namespace mvrcg {

// How the essential graph of a graph equal to its own essential graph (the chain's live graph)
// is built: the arrowheads of the collider step, and every change that the propagation makes,
// in order, up to the one that completes the graph. For a candidate that differs from the live
// graph in a few pairs, the construction follows the trace wherever the two agree.
template <std::size_t W>
struct EssentialGraphTrace {
  // At the turn of `node` in the sweep numbered `sweep`: rule A or C oriented node -> each of
  // `heads` (x negative), or rule B put an arrowhead at x on the edge to the node of `heads`.
  struct Event {
    NodeSet<W> heads;
    std::int32_t sweep;
    NodeIndex node;
    NodeIndex x;

    bool operator==(const Event&) const = default;
  };

  // Of a graph on n nodes without arrowheads.
  explicit EssentialGraphTrace(NodeIndex n)
      : colliderHeadAt(static_cast<std::size_t>(n)),
        colliderHeadAway(static_cast<std::size_t>(n)) {}

  // What the trace of a graph on n nodes allocates: the collider step's two sets per node, and
  // the lists that grow with the changes, counted at one event and one sweep per node.
  static constexpr ByteCount allocatedBytes(NodeIndex n) {
    return static_cast<ByteCount>(n) *
           (2 * sizeof(NodeSet<W>) + sizeof(Event) + sizeof(NodeSet<W>));
  }

  NodeSets<W> colliderHeadAt;  // the collider step's arrowheads, as in MaskGraph
  NodeSets<W> colliderHeadAway;
  std::int32_t arrowheads = 0;           // in the graph
  std::int32_t colliderArrowheads = 0;   // of them, those that the collider step puts in
  std::vector<Event> events;             // by sweep, then node
  std::vector<NodeSet<W>> changedNodes;  // for each sweep, the nodes of its events

  bool operator==(const EssentialGraphTrace&) const = default;
};

// How a candidate was made from the chain's live graph, which equals its own essential graph
// and has no semi-directed cycle: only pairs centre - b were changed, for the nodes b of
// `partners`.
template <std::size_t W>
struct LocalChange {
  explicit LocalChange(NodeIndex changedCentre) : centre(changedCentre) {}

  // Cell [centre][b] went from `before` to `after`.
  void add(NodeIndex b, std::int32_t before, std::int32_t after) {
    const auto arrowheadsOf = [](std::int32_t code) {
      return (hasArrowheadAtRowNode(code) ? 1 : 0) + (hasArrowheadAtColumnNode(code) ? 1 : 0);
    };
    insertNode(partners, b);
    if (after != EDGE_NONE) onlyRemovesEdges = false;
    const auto joinsComponent = [](std::int32_t code) {
      return code == EDGE_UNDIRECTED || code == EDGE_BIDIRECTED;
    };
    if (joinsComponent(before) || joinsComponent(after)) keepsComponents = false;
    if ((after == EDGE_NONE) != (before == EDGE_NONE) ||
        hasArrowheadAtColumnNode(after) != hasArrowheadAtColumnNode(before))
      onlyArrowheadsAtCentre = false;
    arrowheadsGained += arrowheadsOf(after) - arrowheadsOf(before);
  }

  NodeIndex centre;
  NodeSet<W> partners;
  bool onlyRemovesEdges = true;        // every changed pair lost its edge
  bool onlyArrowheadsAtCentre = true;  // the adjacencies and the arrowheads at the partners stayed
  bool keepsComponents = true;         // no changed pair was or became undirected or bidirected
  std::int32_t arrowheadsGained = 0;   // arrowheads of the candidate less those of the live graph
};

// The scratch of the cycle test: the chain components, with the heads of the directed edges
// that leave them, by component number; each node's component number; the search path.
template <std::size_t W>
struct CycleScratch {
  explicit CycleScratch(NodeIndex n)
      : components(static_cast<std::size_t>(n)),
        leaving(static_cast<std::size_t>(n)),
        componentOf(static_cast<std::size_t>(n)) {}

  // Two sets and two node numbers per node, the search path counted at its longest.
  static constexpr ByteCount allocatedBytes(NodeIndex n) {
    return static_cast<ByteCount>(n) * (2 * sizeof(NodeSet<W>) + 2 * sizeof(NodeIndex));
  }

  NodeSets<W> components;
  NodeSets<W> leaving;
  std::vector<NodeIndex> componentOf;
  std::vector<NodeIndex> path;
};

// The scratch of the comparison with the essential graph, which the local test keeps from call
// to call so as to rewrite only the rows that can differ.
template <std::size_t W>
struct RebuildScratch {
  explicit RebuildScratch(NodeIndex n)
      : rebuilt(n),
        rebuiltStale(firstNodes<W>(n)),
        colliderStale(firstNodes<W>(n)),
        differingPairs(static_cast<std::size_t>(n)) {}

  // The rebuilt graph and a set of differing pairs per node.
  static constexpr ByteCount allocatedBytes(NodeIndex n) {
    return MaskGraph<W>::allocatedBytes(n) + static_cast<ByteCount>(n) * sizeof(NodeSet<W>);
  }

  // The essential graph being rebuilt. Outside `rebuiltStale`, its rows hold the live graph's
  // adjacencies and the arrowheads of its collider step.
  MaskGraph<W> rebuilt;
  NodeSet<W> rebuiltStale;
  // The rows of the collider step in which the candidate trace may differ from the live trace.
  NodeSet<W> colliderStale;
  NodeSets<W> differingPairs;  // all empty between calls
};

// The live graph's chain components found so far, kept from one test to the next: a search of
// a component reads the rows of its hundreds of members at thousands of nodes, and most
// changes keep every component. A known component is stored under its lowest member, and each
// of its members holds that number; every other node holds UNKNOWN. A known component is always
// a whole component of the live graph (see validity::liveComponentOf). Under the same number,
// where `headsKnown` holds it, the heads of the directed edges from its members, which the
// cycle test starts from.
template <std::size_t W>
struct LiveComponents {
  static constexpr NodeIndex UNKNOWN = -1;

  explicit LiveComponents(NodeIndex n)
      : members(static_cast<std::size_t>(n)),
        storedAt(static_cast<std::size_t>(n), UNKNOWN),
        heads(static_cast<std::size_t>(n)) {}

  // Two sets and a node number per node.
  static constexpr ByteCount allocatedBytes(NodeIndex n) {
    return static_cast<ByteCount>(n) * (2 * sizeof(NodeSet<W>) + sizeof(NodeIndex));
  }

  NodeSets<W> members;
  std::vector<NodeIndex> storedAt;
  NodeSets<W> heads;
  NodeSet<W> headsKnown;
};

// The scratch of the elimination: the blocks of the component under way as lists of their
// members (block b's are members[blockStart[b]] up to members[blockStart[b + 1]]), each node's
// block, the blocks found able to come last, the arrowheads and turned edges at a member under
// test; and, kept from call to call, the steps of the live graph's eliminations and its chain
// components found so far (which the cycle test takes too).
template <std::size_t W>
struct EliminationScratch {
  static constexpr NodeIndex NOT_PLACED = -1;

  explicit EliminationScratch(NodeIndex n)
      : blockOf(static_cast<std::size_t>(n)),
        placedAt(static_cast<std::size_t>(n), NOT_PLACED),
        candidatePlacedAt(static_cast<std::size_t>(n), NOT_PLACED),
        components(n) {
    members.reserve(static_cast<std::size_t>(n));
    blockStart.reserve(static_cast<std::size_t>(n) + 1);
    able.reserve(static_cast<std::size_t>(n));
    arrowheads.reserve(static_cast<std::size_t>(n));
    turned.reserve(static_cast<std::size_t>(n));
  }

  // Eight node numbers per node (and one more block start), and the components.
  static constexpr ByteCount allocatedBytes(NodeIndex n) {
    return (static_cast<ByteCount>(n) + 1) * 8 * sizeof(NodeIndex) +
           LiveComponents<W>::allocatedBytes(n);
  }

  std::vector<NodeIndex> members;
  std::vector<NodeIndex> blockStart;
  std::vector<NodeIndex> blockOf;
  std::vector<NodeIndex> able;
  std::vector<NodeIndex> arrowheads;
  std::vector<NodeIndex> turned;
  // For the live graph's chain components with an undirected edge whose elimination is known:
  // the step at which each node's block was placed by an elimination that orients its
  // component, or NOT_PLACED. A changed component that keeps its blocks takes that order again.
  // The candidate's steps go to `candidatePlacedAt`, and take the live ones' place when the
  // candidate passes.
  std::vector<NodeIndex> placedAt;
  std::vector<NodeIndex> candidatePlacedAt;
  LiveComponents<W> components;
};

namespace validity {

// A node's place in the per-node lists and sets of the stages.
inline std::size_t row(NodeIndex v) { return static_cast<std::size_t>(v); }

}  // namespace validity

}  // namespace mvrcg
